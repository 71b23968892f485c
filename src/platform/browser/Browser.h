#pragma once
// Hands web addresses to the system browser. Every address asked for is recorded in order (the
// dump lists them). Unless the mode is RecordOnly (headless runs), the configured command is
// started with the address as its one argument, straight through posix_spawnp: no shell ever
// sees the address. Finished commands are reaped at pump(), which never waits for them.
//
// Only http and https addresses are handed on; addresses are never written to the log, since
// the web app's carries a token.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Service.h"

namespace brisklet {

class Log;

enum class BrowserMode { Launch, RecordOnly };

class Browser final : public FrameService {
public:
    explicit Browser(Log& log, std::string command = "xdg-open",
                     BrowserMode mode = BrowserMode::Launch);

    bool open(const std::string& address);    // false (and a log line) when refused or not started
    void pump(double deltaSeconds) override;  // reaps commands that have ended
    const std::vector<std::string>& opened() const { return m_opened; }  // in order
    std::size_t running() const { return m_children.size(); }            // started, not yet reaped

private:
    Log& m_log;
    std::string m_command;
    BrowserMode m_mode;
    std::vector<std::string> m_opened;
    std::vector<pid_t> m_children;
};

}  // namespace brisklet
