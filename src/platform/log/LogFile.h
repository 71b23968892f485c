#pragma once
// A log file with a few older ones kept beside it: NAME, NAME.1 (the previous), NAME.2, ...
// Opening starts a fresh file (the last run's becomes NAME.1); a file that grows past its
// limit is rotated the same way, so the folder never holds more than keep + 1 files.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

class LogFile {
public:
    struct Limits {
        std::uintmax_t maxBytes = 4u << 20;  // a file grows to about this size
        int keep = 4;                        // older files kept
    };

    // Creates the folder as needed, and starts the file.
    static Result<std::unique_ptr<LogFile>> open(const std::string& path, Limits limits);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void append(std::string_view line);  // one line, "\n" added, flushed at once
    const std::string& path() const { return m_path; }

private:
    LogFile(std::string path, Limits limits) : m_path(std::move(path)), m_limits(limits) {}
    Result<> reopen();  // rotates, then starts an empty file

    std::string m_path;
    Limits m_limits;
    std::FILE* m_stream = nullptr;
    std::uintmax_t m_size = 0;
};

// $XDG_STATE_HOME/brisklet-ar/brisklet.log, ~/.local/state/... when that is unset or relative.
std::string defaultLogFilePath();

}  // namespace brisklet
