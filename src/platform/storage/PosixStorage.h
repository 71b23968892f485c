#pragma once
// The storage server over the local file system (POSIX calls and std::filesystem). It holds no
// state: everything it does is on disk when the call returns. None of it throws.

#include "platform/storage/Storage.h"

namespace brisklet {

class PosixStorage final : public Storage {
public:
    bool exists(const std::string& path) const override;
    bool fileExists(const std::string& path) const override;
    bool folderExists(const std::string& path) const override;
    Result<std::int64_t> fileLength(const std::string& path) const override;
    Result<std::int64_t> freeBytes(const std::string& path) const override;

    Result<> createFolders(const std::string& path) override;
    Result<std::vector<std::string>> listFiles(const std::string& folder) const override;
    Result<> deleteEmptyFolder(const std::string& path) override;

    Result<> resetAttributes(const std::string& path) override;
    Result<> deleteFile(const std::string& path) override;
    Result<> rename(const std::string& from, const std::string& to) override;
    Result<std::string> readFile(const std::string& path) const override;
    Result<std::unique_ptr<FileWriter>> createFile(const std::string& path) override;
    // Written to a temp file beside it, synced, renamed over it, and the folder synced.
    Result<> replaceFile(const std::string& path, std::string_view bytes) override;

    void pump(double /*deltaSeconds*/) override {}  // nothing is held back
};

}  // namespace brisklet
