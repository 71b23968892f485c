#pragma once
// What the install writes into a package folder: which entry names it refuses, how much it may
// write, the check of a folder against a file list, and the file writer under its copy loop.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/PackageCatalogue.h"  // isPlainName
#include "packages/FileList.h"
#include "platform/storage/Storage.h"

namespace brisklet {

// An archive entry's name may be written into the package folder when it is a plain file name:
// not an absolute name or a drive, no ".." segment, no folder part ("\" counts as a separator
// too), not empty; otherwise it says why not.
Result<> checkEntryName(std::string_view name);

// Whether every file of `list` is in `folder` (ending in "/") with its listed size. A list
// without a `data` key proves nothing, so it never counts as installed.
bool installedAsListed(const Storage& storage, const FileList& list, const std::string& folder);

// How much an install may write, from the packaged file list: each listed file up to its
// listed size, and all entries together up to the list's total plus a small margin (which is
// also all the entries the list does not name may take), and at most kMaxUnlistedEntries of
// those, however small: each costs a file.
class InstallBudget {
public:
    static constexpr std::int64_t kMarginBytes = 64 << 10;
    static constexpr int kMaxUnlistedEntries = 1000;

    explicit InstallBudget(const std::vector<FileListData>& list);
    std::int64_t total() const { return m_total; }  // the list's sizes added up
    bool listed(std::string_view name) const;
    // Counts one more entry named `name`; refused past the unlisted entries' number.
    Result<> admit(std::string_view name);
    // The most bytes the entry `name` may still have, given what was written before it.
    std::int64_t entryLimit(std::string_view name) const;
    void spend(std::int64_t bytes) { m_written += bytes; }
    // Bytes the listed files still need on the device holding `folder`, over what is there.
    std::int64_t bytesToWrite(const Storage& storage, const std::string& folder) const;

private:
    const FileListData* find(std::string_view name) const;

    const std::vector<FileListData>& m_list;
    std::int64_t m_total = 0;
    std::int64_t m_written = 0;
    int m_unlisted = 0;
};

// A package file written from the start. Small writes are gathered into large blocks, so they
// cost a copy each instead of a call into storage; a block-sized write goes straight through.
class PackageFileWriter {
public:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    static Result<PackageFileWriter> create(Storage& storage, const std::string& path);
    Result<> write(std::span<const std::uint8_t> bytes);
    Result<> close();  // writes what is gathered and closes

private:
    explicit PackageFileWriter(std::unique_ptr<FileWriter> file) : m_file(std::move(file)) {}
    Result<> flush();

    std::unique_ptr<FileWriter> m_file;
    std::vector<char> m_block;
};

}  // namespace brisklet
