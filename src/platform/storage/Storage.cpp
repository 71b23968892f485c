/*
 * Writes a whole text through the writer that createFile() returns, stopping at the first failure.
 */
#include "platform/storage/Storage.h"

namespace brisklet {

Result<> Storage::writeFile(const std::string& path, std::string_view bytes) {
    TRY(const std::unique_ptr<FileWriter> file, createFile(path));
    TRY_VOID(file->write(bytes));
    return file->close();
}

}  // namespace brisklet
