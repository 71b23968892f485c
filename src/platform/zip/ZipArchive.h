#pragma once
// A ZIP archive read straight from a byte buffer that the caller keeps alive and unchanged for
// the archive's lifetime (nothing is copied). Entries come in archive order with their stored
// names; an entry's data is read as a stream of decompressed chunks, checked against its CRC
// at the end. Errors are the reader's own messages ("Not a zip archive", "CRC error", ...).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Result.h"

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
    // Bytes read, 0 at the end (once the CRC proved good); the reader's message when the data
    // cannot be read or decompressed, or its CRC is wrong, and again at every later read.
    Result<std::size_t> read(std::span<std::uint8_t> into);
    bool atEnd() const { return m_atEnd && m_aheadStart == m_ahead.size(); }  // all read, CRC good

private:
    friend class ZipArchive;
    struct Close {
        void operator()(zip_file* file) const;
    };
    explicit ZipEntryReader(zip_file* file) : m_file(file) {}
    Result<std::size_t> readFile(std::span<std::uint8_t> into);  // straight from the archive

    std::unique_ptr<zip_file, Close> m_file;
    bool m_atEnd = false;
    std::string m_error;
    // Small reads are served from here: each call into the archive costs far more than a copy.
    std::vector<std::uint8_t> m_ahead;
    std::size_t m_aheadStart = 0;
};

class ZipArchive {
public:
    static Result<ZipArchive> open(std::span<const std::uint8_t> bytes);  // reads the directory

    const std::vector<ZipEntry>& entries() const { return m_entries; }  // archive order
    Result<ZipEntryReader> openEntry(const ZipEntry& entry);

private:
    struct Discard {  // closes the archive; the buffer stays the caller's
        void operator()(zip* archive) const;
    };
    explicit ZipArchive(zip* archive, std::vector<ZipEntry> entries)
        : m_archive(archive), m_entries(std::move(entries)) {}

    std::unique_ptr<zip, Discard> m_archive;
    std::vector<ZipEntry> m_entries;
};

}  // namespace brisklet
