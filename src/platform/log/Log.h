#pragma once
// The developer log: every line the app writes for its developers, not its learners.
// Lines go to stderr as they are written and are kept in memory, in order, for dumps.
// Single-threaded like the rest of the engine.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace brisklet {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

std::string_view logLevelName(LogLevel level);  // "info", "warning", "error"

class Log {
public:
    enum class Echo { Stderr, Silent };

    explicit Log(Echo echo = Echo::Stderr) : m_echo(echo) {}

    void info(std::string_view text) { write(LogLevel::Info, text); }  // plain progress line
    void warning(std::string_view text) {
        write(LogLevel::Warning, text);
    }                                                                    // something odd, handled
    void error(std::string_view text) { write(LogLevel::Error, text); }  // something failed
    void write(LogLevel level, std::string_view text);

    const std::deque<LogEntry>& entries() const { return m_entries; }
    bool contains(std::string_view fragment) const;  // any line holds the fragment
    void clear() { m_entries.clear(); }

    // Keeps at most this many lines in memory (oldest dropped); stderr sees every line.
    void setCapacity(std::size_t lines) { m_capacity = lines; }

private:
    Echo m_echo;
    std::size_t m_capacity = 10000;
    std::deque<LogEntry> m_entries;
};

}  // namespace brisklet
