#include "packages/PackageInstall.h"

#include <unordered_set>

#include "platform/zip/ZipArchive.h"

namespace brisklet {

namespace {

// As large as the file writer's block, so that each step reads from the archive straight into
// the buffer and writes it with one system call, copying nothing in between.
constexpr std::size_t kCopyBufferBytes = PackageFileWriter::kBlockBytes;

std::string tooLarge(const std::string& entryName, std::int64_t limit) {
    return entryName + ": larger than the file list allows (" + std::to_string(limit) + " bytes)";
}

}  // namespace

PackageInstall::PackageInstall(Storage& storage, const std::vector<FileListData>& list,
                               std::string outFolder)
    : m_storage(storage),
      m_list(list),
      m_outFolder(std::move(outFolder)),
      m_folder(m_outFolder.ends_with('/') ? m_outFolder.substr(0, m_outFolder.size() - 1)
                                          : m_outFolder) {}

Result<std::vector<FileListData>> PackageInstall::run(std::span<const std::uint8_t> data) {
    Result<std::vector<FileListData>> installed = install(data);
    if (installed.ok()) return installed;
    if (Result<> undone = undo(); !undone.ok())
        return Error{installed.error() + "; " + undone.error()};
    return installed;
}

// The archive lives only in here, so it is closed before the caller checks the folder.
Result<std::vector<FileListData>> PackageInstall::install(std::span<const std::uint8_t> data) {
    m_fault = Fault::Archive;
    TRY(ZipArchive archive, ZipArchive::open(data));
    TRY_VOID(check(archive.entries()));
    TRY_VOID(checkRoom());
    InstallBudget budget(m_list);
    std::vector<std::uint8_t> buffer(kCopyBufferBytes);
    std::vector<FileListData> written;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.kind != ZipEntryKind::File) continue;
        TRY(const std::int64_t length, write(archive, entry, budget, buffer));
        written.push_back({entry.name, length});
    }
    return written;
}

// The whole archive as its directory describes it, before anything is written.
Result<> PackageInstall::check(const std::vector<ZipEntry>& entries) {
    InstallBudget budget(m_list);
    std::unordered_set<std::string_view> names;
    for (const ZipEntry& entry : entries) {
        if (entry.kind != ZipEntryKind::File) continue;
        TRY_VOID(checkEntryName(entry.name));
        if (!names.insert(entry.name).second)
            return Error{"refused entry name \"" + entry.name + "\": a second entry of that name"};
        TRY_VOID(budget.admit(entry.name));
        const std::int64_t limit = budget.entryLimit(entry.name);
        if (entry.size > static_cast<std::uint64_t>(limit))
            return Error{tooLarge(entry.name, limit)};
        budget.spend(static_cast<std::int64_t>(entry.size));
    }
    return {};
}

Result<> PackageInstall::checkRoom() {
    const std::int64_t needed = InstallBudget(m_list).bytesToWrite(m_storage, m_outFolder);
    const Result<std::int64_t> free = m_storage.freeBytes(m_folder);
    if (!free.ok() || *free >= needed) return {};  // unknown: writing finds out
    m_fault = Fault::NoRoom;
    return Error{"not enough free space: the package needs " + std::to_string(needed) + " bytes, " +
                 std::to_string(*free) + " are free"};
}

// One file entry into its file; its length as written.
Result<std::int64_t> PackageInstall::write(ZipArchive& archive, const ZipEntry& entry,
                                           InstallBudget& budget, std::span<std::uint8_t> buffer) {
    if (!m_storage.folderExists(m_folder)) {
        if (Result<> made = m_storage.createFolders(m_folder); !made.ok())
            return storageFault(made.error());
        m_madeFolder = true;
    }
    const std::string target = m_outFolder + entry.name;
    const std::int64_t limit = budget.entryLimit(entry.name);
    TRY_VOID(copy(archive, entry, target, limit, buffer));
    const Result<std::int64_t> length = m_storage.fileLength(target);
    if (!length.ok()) return storageFault(length.error());
    budget.spend(*length);
    return *length;
}

// Streams the entry's data into its file until the data ends, stopping as soon as it passes
// `limit` bytes.
Result<> PackageInstall::copy(ZipArchive& archive, const ZipEntry& entry, const std::string& target,
                              std::int64_t limit, std::span<std::uint8_t> buffer) {
    Result<ZipEntryReader> reader = archive.openEntry(entry);
    if (!reader.ok()) return archiveFault(entry.name + ": " + reader.error());
    Result<PackageFileWriter> file = PackageFileWriter::create(m_storage, target);
    if (!file.ok()) return storageFault(file.error());
    m_written.push_back(target);
    for (std::int64_t copied = 0;;) {
        Result<std::size_t> count = reader->read(buffer);
        if (!count.ok()) return archiveFault(entry.name + ": " + count.error());
        if (*count == 0) break;
        copied += static_cast<std::int64_t>(*count);
        if (copied > limit) return archiveFault(tooLarge(entry.name, limit));
        if (Result<> put = file->write(buffer.first(*count)); !put.ok())
            return storageFault(put.error());
    }
    if (Result<> closed = file->close(); !closed.ok()) return storageFault(closed.error());
    return {};
}

Error PackageInstall::archiveFault(std::string message) {
    m_fault = Fault::Archive;
    return Error{std::move(message)};
}

// A write that failed for want of room says so; the room is measured before anything of this
// install is removed.
Error PackageInstall::storageFault(std::string message) {
    m_fault = Fault::Storage;
    const std::int64_t needed = InstallBudget(m_list).bytesToWrite(m_storage, m_outFolder);
    if (const Result<std::int64_t> free = m_storage.freeBytes(m_folder);
        free.ok() && *free < needed)
        m_fault = Fault::NoRoom;
    return Error{std::move(message)};
}

Result<> PackageInstall::undo() {
    std::string failures;
    for (const std::string& path : m_written) {
        if (!m_storage.exists(path)) continue;  // a file that could not even be created
        if (Result<> removed = m_storage.deleteFile(path); !removed.ok())
            failures += (failures.empty() ? "" : "; ") + removed.error();
    }
    m_written.clear();
    if (m_madeFolder && failures.empty()) {
        if (Result<> removed = m_storage.deleteEmptyFolder(m_folder); !removed.ok())
            failures = removed.error();
        m_madeFolder = false;
    }
    if (failures.empty()) return {};
    return Error{"what was written stays: " + failures};
}

}  // namespace brisklet
