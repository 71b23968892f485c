#pragma once
// What the install writes into a package folder: which entry names it refuses, and the file
// writer under its copy loop.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/PackageCatalogue.h"  // isPlainName
#include "platform/storage/Files.h"

namespace brisklet {

// Why an archive entry must not be written below the package folder (an absolute name, a
// drive, a ".." segment; "\" counts as a separator too), or nothing when it may be.
std::optional<std::string> refusedEntryName(std::string_view name);

// A package file written from the start. Small writes are gathered into large blocks, so the
// copy loop's 4096-byte steps cost a copy each instead of a system call. The first failure
// sticks, as with files::FileWriter.
class PackageFileWriter {
public:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    explicit PackageFileWriter(std::string path);
    const files::Status& write(std::span<const std::uint8_t> bytes);
    files::Status close();  // writes what is gathered and closes; the first failure, if any
    const files::Status& status() const { return m_file.status(); }  // a failed create shows here

private:
    const files::Status& flush();

    files::FileWriter m_file;
    std::vector<char> m_block;
};

}  // namespace brisklet
