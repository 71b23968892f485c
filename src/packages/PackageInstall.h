#pragma once
// One install of a received package archive into its package folder, held to the packaged file
// list. Every entry is looked at before anything is written: a name that is not a plain file
// name (checkEntryName), a name that comes twice, more unlisted entries than the budget allows,
// or sizes the archive declares past the list's room refuse the archive whole. Then each file is
// streamed in within its share of the budget, as its data really is. A failure part-way removes
// every file this install wrote (and the folder, when it made it), so a failed install never
// leaves a folder that the installed check would take for an installed package.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "packages/FileList.h"
#include "packages/PackageFiles.h"
#include "platform/base/Result.h"
#include "platform/storage/Storage.h"

namespace brisklet {

class ZipArchive;
struct ZipEntry;

class PackageInstall {
public:
    // Whose fault a failure is, for the line the learner reads.
    enum class Fault {
        Archive,  // the archive is no package: damaged, or not as its file list says
        NoRoom,   // the device has no room for it
        Storage,  // a file cannot be written
    };

    // `outFolder` ends in "/"; `list` is the packaged file list, kept alive by the caller.
    PackageInstall(Storage& storage, const std::vector<FileListData>& list, std::string outFolder);

    // The archive's files written into the folder: each file written, in archive order, with its
    // length. On failure nothing of this install stays and fault() says why.
    Result<std::vector<FileListData>> run(std::span<const std::uint8_t> data);
    Fault fault() const { return m_fault; }

private:
    Result<std::vector<FileListData>> install(std::span<const std::uint8_t> data);
    Result<> check(const std::vector<ZipEntry>& entries);
    Result<> checkRoom();
    Result<std::int64_t> write(ZipArchive& archive, const ZipEntry& entry, InstallBudget& budget,
                               std::span<std::uint8_t> buffer);
    Result<> copy(ZipArchive& archive, const ZipEntry& entry, const std::string& target,
                  std::int64_t limit, std::span<std::uint8_t> buffer);
    Error archiveFault(std::string message);
    Error storageFault(std::string message);
    Result<> undo();

    Storage& m_storage;
    const std::vector<FileListData>& m_list;
    std::string m_outFolder;  // ends in "/"
    std::string m_folder;     // the same without it
    Fault m_fault = Fault::Archive;
    bool m_madeFolder = false;
    std::vector<std::string> m_written;  // paths created or overwritten, the last maybe in part
};

}  // namespace brisklet
