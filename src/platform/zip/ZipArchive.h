#pragma once
// A ZIP archive read straight from a byte buffer that the caller keeps alive and unchanged for
// the archive's lifetime (nothing is copied). Entries come in archive order with their stored
// names; an entry's data is read as a stream of decompressed chunks, checked against its CRC
// at the end. Errors are the reader's own messages ("Not a zip archive", "CRC error", ...).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_file;

namespace brisklet {

enum class ZipEntryKind { File, Folder };

struct ZipEntry {
    std::uint64_t index = 0;
    std::string name;  // as stored (UTF-8; names not marked as such are read as code page 437)
    ZipEntryKind kind = ZipEntryKind::File;
    std::uint64_t size = 0;            // decompressed bytes
    std::uint64_t compressedSize = 0;  // bytes in the archive
};

// One entry's decompressed data, read front to back.
class ZipEntryReader {
public:
    std::size_t read(std::span<std::uint8_t> into);  // bytes read; 0 at the end or on an error
    bool atEnd() const { return m_atEnd && m_aheadStart == m_ahead.size(); }  // all read, CRC good
    const std::string& error() const { return m_error; }  // empty while nothing failed

private:
    friend class ZipArchive;
    struct Close {
        void operator()(zip_file* file) const;
    };
    explicit ZipEntryReader(zip_file* file) : m_file(file) {}
    std::size_t readFile(std::span<std::uint8_t> into);  // straight from the archive

    std::unique_ptr<zip_file, Close> m_file;
    bool m_atEnd = false;
    std::string m_error;
    // Small reads are served from here: each call into the archive costs far more than a copy.
    std::vector<std::uint8_t> m_ahead;
    std::size_t m_aheadStart = 0;
};

class ZipArchive {
public:
    struct Opened;  // an archive, or the reason there is none

    static Opened open(std::span<const std::uint8_t> bytes);  // reads the central directory

    const std::vector<ZipEntry>& entries() const { return m_entries; }  // archive order
    struct Reading;
    Reading openEntry(const ZipEntry& entry);  // a reader, or the reason there is none

private:
    struct Discard {  // closes the archive; the buffer stays the caller's
        void operator()(zip* archive) const;
    };
    explicit ZipArchive(zip* archive, std::vector<ZipEntry> entries)
        : m_archive(archive), m_entries(std::move(entries)) {}

    std::unique_ptr<zip, Discard> m_archive;
    std::vector<ZipEntry> m_entries;
};

struct ZipArchive::Opened {
    std::optional<ZipArchive> archive;
    std::string error;
};

struct ZipArchive::Reading {
    std::optional<ZipEntryReader> reader;
    std::string error;
};

}  // namespace brisklet
