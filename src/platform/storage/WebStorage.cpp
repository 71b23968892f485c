#include "platform/storage/WebStorage.h"

#include <cstdlib>
#include <utility>

#include "platform/log/Log.h"

extern "C" {
void brisklet_storage_write_back();  // one more after the one under way, if there is one
int brisklet_storage_writing();      // a write-back is under way
char* brisklet_storage_error();      // the last write-back's error, or null; the caller frees it
// The pieces of file `id`, gathered in the page; the file made of them (the error text, which the
// caller frees, when it cannot be); the pieces dropped.
void brisklet_storage_gather(int id, const char* bytes, int length);
char* brisklet_storage_gathered(int id, const char* path);
void brisklet_storage_drop(int id);
}

namespace brisklet {

namespace {

class GatheringWriter final : public FileWriter {
public:
    explicit GatheringWriter(std::string path) : m_path(std::move(path)), m_id(++s_lastId) {}
    ~GatheringWriter() override { brisklet_storage_drop(m_id); }
    GatheringWriter(const GatheringWriter&) = delete;
    GatheringWriter& operator=(const GatheringWriter&) = delete;

    Result<> write(std::string_view bytes) override {
        brisklet_storage_gather(m_id, bytes.data(), static_cast<int>(bytes.size()));
        return {};
    }
    Result<> close() override {
        if (char* error = brisklet_storage_gathered(m_id, m_path.c_str())) {
            Error failed{"cannot write " + m_path + ": " + error};
            std::free(error);
            return failed;
        }
        return {};
    }

private:
    static inline int s_lastId = 0;  // the page's pieces are by id; one engine thread
    std::string m_path;
    int m_id;
};

}  // namespace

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
    m_changed = true;                                   // its bytes are in by the next pump
    TRY(const auto created, m_files.createFile(path));  // there, and empty
    TRY_VOID(created->close());
    return std::unique_ptr<FileWriter>(std::make_unique<GatheringWriter>(path));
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
