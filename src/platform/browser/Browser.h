#pragma once
// The browser opener: hands web addresses to a browser. Only plain http and https addresses are
// handed on (a command takes an address that starts with "-" for an option, and a line break
// may confuse whatever it passes the address on to); every address handed on is recorded in
// order, for the dump. Addresses are never written to the log, since the web app's carries a
// token.
//
// CommandBrowser starts a configured command with the address; RecordingBrowser (headless runs)
// only records it.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Service.h"

namespace brisklet {

class Log;

class Browser : public FrameService {
public:
    Result<> open(const std::string& address);  // checks the address, records it, hands it on
    const std::vector<std::string>& opened() const { return m_opened; }  // in order

protected:
    virtual Result<> hand(const std::string& address) = 0;  // a checked address

private:
    std::vector<std::string> m_opened;
};

// Starts the command with the address as its one argument, straight through posix_spawnp: no
// shell ever sees the address. Finished commands are reaped at pump(), which never waits for
// them; one that ended badly is a warning in the log.
class CommandBrowser final : public Browser {
public:
    explicit CommandBrowser(Log& log, std::string command = "xdg-open");

    void pump(double deltaSeconds) override;                   // reaps commands that have ended
    std::size_t running() const { return m_children.size(); }  // started, not yet reaped

private:
    Result<> hand(const std::string& address) override;

    Log& m_log;
    std::string m_command;
    std::vector<pid_t> m_children;
};

class RecordingBrowser final : public Browser {
public:
    void pump(double /*deltaSeconds*/) override {}

private:
    Result<> hand(const std::string& /*address*/) override { return {}; }
};

}  // namespace brisklet
