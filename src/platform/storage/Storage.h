#pragma once
// The storage server: file operations on plain path texts (the storage roots joined with "/"
// and names). Every operation that can fail returns a Result whose message says what failed
// and on which path, ready to be shown after "Error: ". Symbolic links are followed when
// reading and never when changing attributes or deleting, so an operation on a link never
// reaches a file outside the folder being worked on.
//
// Operations complete before they return; an implementation that keeps its files elsewhere (a
// browser's persistent storage) holds them in memory and writes them back at pump().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Service.h"

namespace brisklet {

// A file being written from the start, created or truncated when it was opened. After a failed
// write the file holds an unknown part of the bytes; close() still closes it.
class FileWriter {
public:
    virtual ~FileWriter() = default;  // closes a file that is still open, dropping the outcome
    virtual Result<> write(std::string_view bytes) = 0;  // appends all bytes
    virtual Result<> close() = 0;                        // the bytes are stored once this succeeds
};

class Storage : public FrameService {
public:
    // Queries
    virtual bool exists(const std::string& path) const = 0;        // anything, a link not followed
    virtual bool fileExists(const std::string& path) const = 0;    // a file (or a link to one)
    virtual bool folderExists(const std::string& path) const = 0;  // a folder (or a link to one)
    virtual Result<std::int64_t> fileLength(const std::string& path) const = 0;  // in bytes
    // Bytes free to the app on the device holding `path` (or its nearest existing parent).
    virtual Result<std::int64_t> freeBytes(const std::string& path) const = 0;

    // Folders
    virtual Result<> createFolders(const std::string& path) = 0;  // with its missing parents
    virtual Result<std::vector<std::string>> listFiles(
        const std::string& folder) const = 0;  // the paths of files directly inside, by name
    virtual Result<> deleteEmptyFolder(const std::string& path) = 0;  // refuses one not empty

    // Files
    virtual Result<> resetAttributes(const std::string& path) = 0;  // the app may read and write
    virtual Result<> deleteFile(const std::string& path) = 0;       // a file or link, no folder
    virtual Result<> rename(const std::string& from,
                            const std::string& to) = 0;  // a file or folder; replaces a file
    virtual Result<std::string> readFile(const std::string& path) const = 0;  // the whole file
    virtual Result<std::unique_ptr<FileWriter>> createFile(
        const std::string& path) = 0;  // created or truncated, to be written from the start
    // Atomically: the file holds either its old bytes or all of the new ones, whatever happens.
    virtual Result<> replaceFile(const std::string& path, std::string_view bytes) = 0;
    Result<> writeFile(const std::string& path, std::string_view bytes);  // create or truncate
};

}  // namespace brisklet
