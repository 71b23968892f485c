#include "platform/log/Log.h"

#include <cstdio>

namespace brisklet {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    if (m_echo == Echo::Stderr) {
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level).data(),
                     static_cast<int>(text.size()), text.data());
    }
    if (m_capacity == 0) return;
    if (m_entries.size() >= m_capacity) m_entries.pop_front();
    m_entries.push_back({level, std::string(text)});
}

bool Log::contains(std::string_view fragment) const {
    for (const auto& e : m_entries)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace brisklet
