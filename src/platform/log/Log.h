#pragma once
// The developer log: every line the app writes for its developers, not its learners.
// Every line is kept in memory, in order, for dumps (as written, markup and all); the terminal
// shows the lines of its level and above (warnings by default); a log file, when one is open,
// gets every line. Both show a line that repeats once, then how many more times it came (when
// another line comes, or the log closes). The app writes from
// its one thread; other threads (a library's decoder threads) post lines, which reach the
// terminal and the file at once and the memory at the app thread's next use of the log.

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/NameTable.h"
#include "platform/base/Result.h"

namespace brisklet {

class LogFile;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

inline constexpr auto kLogLevelNames = nameTable<LogLevel>(
    {{LogLevel::Info, "info"}, {LogLevel::Warning, "warning"}, {LogLevel::Error, "error"}});
inline std::string_view logLevelName(LogLevel level) { return kLogLevelNames.name(level); }
inline std::optional<LogLevel> logLevelFromName(std::string_view name) {  // none if unknown
    return kLogLevelNames.value(name);
}

// The colour markup of log lines: <color=NAME> or <color=#RRGGBB> ... </color>, <b>, <i>.
std::string stripMarkup(std::string_view text);   // the text alone
std::string markupToAnsi(std::string_view text);  // the markup as terminal escape sequences
bool terminalHasColour(int fd);                   // a terminal, TERM not "dumb", NO_COLOR unset

class Log {
public:
    enum class Echo { Stderr, Silent };
    enum class Colour { Auto, Always, Never };  // Auto: when the stream is a colour terminal

    explicit Log(Echo echo = Echo::Stderr);
    ~Log();  // reports a pending repeat count and closes the file
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(LogLevel::Info, text); }  // plain progress line
    void warning(std::string_view text) {
        write(LogLevel::Warning, text);
    }                                                                    // something odd, handled
    void error(std::string_view text) { write(LogLevel::Error, text); }  // something failed
    void write(LogLevel level, std::string_view text);                   // the app thread
    void post(LogLevel level, std::string_view text);                    // any thread

    const std::deque<LogEntry>& entries() const;
    bool contains(std::string_view fragment) const;  // any line holds the fragment
    void clear();

    // Lines below `level` stay off the terminal; `stream` (stderr unless given) receives them.
    void setTerminal(LogLevel level, std::FILE* stream = stderr, Colour colour = Colour::Auto);
    // Every line also goes to this file from now on, unless it cannot be opened.
    Result<> openFile(const std::string& path);
    void setFile(std::unique_ptr<LogFile> file);  // the same with a file opened by the caller

private:
    // The last line an output got, and how often it came again since.
    struct Repeats {
        std::optional<LogEntry> last;
        std::size_t count = 0;
        bool counted(LogLevel level, std::string_view text);  // a repeat of the last line: counted
        std::optional<LogEntry> take();  // the count's line, if any; then no line is last
    };

    void emit(LogLevel level, std::string_view text);        // terminal and file, under m_mutex
    void toTerminal(LogLevel level, std::string_view text);  // under m_mutex
    void toFile(LogLevel level, std::string_view text);      // under m_mutex
    void endTerminalRepeats();                               // under m_mutex
    void endFileRepeats();                                   // under m_mutex
    void drainPosted() const;                                // app thread
    void keep(LogEntry entry) const;                         // into memory, the oldest dropped

    // Lines kept in memory; the terminal and the file see them all.
    static constexpr std::size_t kKeptLines = 10000;

    Echo m_echo;
    mutable std::deque<LogEntry> m_entries;

    mutable std::mutex m_mutex;  // guards the terminal, the file and m_posted
    LogLevel m_terminalLevel = LogLevel::Warning;
    std::FILE* m_terminal = stderr;
    bool m_colour = false;
    Repeats m_terminalRepeats;
    std::unique_ptr<LogFile> m_file;
    Repeats m_fileRepeats;
    mutable std::vector<LogEntry> m_posted;  // from other threads, not yet in m_entries
};

}  // namespace brisklet
