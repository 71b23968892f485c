#pragma once
// The browser's storage server: the file operations of PosixStorage on the program's file system,
// whose data folder is kept in the browser's persistent storage (IndexedDB, mounted before the
// program starts). A change is in memory when the call returns and written back at the next
// pump after it, one write-back at a time (platform/web/WebStorage.js): an install, a preference
// write and the help flag survive a reload from then on. A file written in pieces is gathered in
// the page and made once when it is closed: the file system would otherwise grow its array by
// an eighth at a time, copying the file each time (a 35 MB install made hundreds of MB of
// garbage).

#include <memory>

#include "platform/storage/PosixStorage.h"

namespace brisklet {

class Log;

class WebStorage final : public Storage {
public:
    explicit WebStorage(Log& log);

    bool exists(const std::string& path) const override { return m_files.exists(path); }
    bool fileExists(const std::string& path) const override { return m_files.fileExists(path); }
    bool folderExists(const std::string& path) const override { return m_files.folderExists(path); }
    Result<std::int64_t> fileLength(const std::string& path) const override {
        return m_files.fileLength(path);
    }
    Result<std::int64_t> freeBytes(const std::string& path) const override {
        return m_files.freeBytes(path);
    }
    Result<std::vector<std::string>> listFiles(const std::string& folder) const override {
        return m_files.listFiles(folder);
    }
    Result<std::string> readFile(const std::string& path) const override {
        return m_files.readFile(path);
    }

    Result<> createFolders(const std::string& path) override;
    Result<> deleteEmptyFolder(const std::string& path) override;
    Result<> resetAttributes(const std::string& path) override;
    Result<> deleteFile(const std::string& path) override;
    Result<> rename(const std::string& from, const std::string& to) override;
    Result<std::unique_ptr<FileWriter>> createFile(const std::string& path) override;
    Result<> replaceFile(const std::string& path, std::string_view bytes) override;

    void pump(double deltaSeconds) override;  // starts a write-back of what changed
    bool busy() const override;               // a write-back is under way or due

private:
    template <class T>
    T changed(T result) {
        m_changed = true;
        return result;
    }

    Log& m_log;
    PosixStorage m_files;
    bool m_changed = false;
};

}  // namespace brisklet
