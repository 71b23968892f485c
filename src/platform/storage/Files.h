#pragma once
// File operations on plain path texts. None of them throws: a failure comes back as a Status
// whose message says what failed and on which path, ready to be shown after "Error: ".
// Symbolic links are followed when reading and never when changing attributes or deleting,
// so an operation on a link never reaches a file outside the folder being worked on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisklet::files {

// The outcome of a file operation: ok, or a message naming what failed and the path.
class Status {
public:
    Status() = default;
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return m_message.empty(); }
    const std::string& message() const { return m_message; }  // empty when ok

private:
    explicit Status(std::string message) : m_message(std::move(message)) {}
    std::string m_message;
};

// Queries
bool fileExists(const std::string& path);          // a regular file (or a link to one) is there
bool folderExists(const std::string& path);        // a folder (or a link to one) is there
std::int64_t fileLength(const std::string& path);  // length in bytes; -1 when no file is there

// Folders
Status createFolders(const std::string& path);  // creates the folder and missing parents
Status listFiles(const std::string& folder,
                 std::vector<std::string>& paths);  // files directly inside, sorted by name
Status deleteEmptyFolder(const std::string& path);  // refuses a folder that holds anything

// Files
Status resetAttributes(const std::string& path);  // owner may read and write (clears read-only)
Status deleteFile(const std::string& path);       // removes a file or link, never a folder
Status writeFile(const std::string& path, std::string_view bytes);  // create or truncate
Status replaceFile(const std::string& path,
                   std::string_view bytes);  // atomically: synced temp file renamed over it
Status readFile(const std::string& path, std::string& bytes);  // the whole file

// A file being written from the start: created or truncated when constructed. The first
// failure sticks: later writes do nothing and close() reports it. The destructor closes a
// file that is still open, dropping the outcome.
class FileWriter {
public:
    explicit FileWriter(std::string path);
    ~FileWriter();
    FileWriter(FileWriter&& other) noexcept;
    FileWriter& operator=(FileWriter&&) = delete;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    const Status& write(std::string_view bytes);  // appends all bytes
    const Status& sync();                         // waits until the bytes are on the device
    Status close();                               // closes; the first failure, if any
    const Status& status() const { return m_status; }
    const std::string& path() const { return m_path; }

private:
    void fail(std::string_view what);  // records errno's reason, once

    std::string m_path;
    int m_fd = -1;
    Status m_status;
};

}  // namespace brisklet::files
