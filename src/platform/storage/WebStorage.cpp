#include "platform/storage/WebStorage.h"

#include <cstdlib>
#include <utility>

#include "platform/log/Log.h"

extern "C" {
void brisklet_storage_write_back();  // one more after the one under way, if there is one
int brisklet_storage_writing();      // a write-back is under way
char* brisklet_storage_error();      // the last write-back's error, or null; the caller frees it
}

namespace brisklet {

WebStorage::WebStorage(Log& log) : m_log(log) {}

Result<> WebStorage::createFolders(const std::string& path) {
    return changed(m_files.createFolders(path));
}
Result<> WebStorage::deleteEmptyFolder(const std::string& path) {
    return changed(m_files.deleteEmptyFolder(path));
}
Result<> WebStorage::resetAttributes(const std::string& path) {
    return changed(m_files.resetAttributes(path));
}
Result<> WebStorage::deleteFile(const std::string& path) {
    return changed(m_files.deleteFile(path));
}
Result<> WebStorage::rename(const std::string& from, const std::string& to) {
    return changed(m_files.rename(from, to));
}
Result<std::unique_ptr<FileWriter>> WebStorage::createFile(const std::string& path) {
    return changed(m_files.createFile(path));  // its bytes are in by the next pump
}
Result<> WebStorage::replaceFile(const std::string& path, std::string_view bytes) {
    return changed(m_files.replaceFile(path, bytes));
}

void WebStorage::pump(double) {
    if (char* error = brisklet_storage_error()) {
        m_log.error(std::string("Storage: cannot keep the data folder in the browser: ") + error);
        std::free(error);
    }
    if (std::exchange(m_changed, false)) brisklet_storage_write_back();
}

bool WebStorage::busy() const { return m_changed || brisklet_storage_writing() != 0; }

}  // namespace brisklet
