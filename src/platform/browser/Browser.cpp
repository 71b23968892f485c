/*
 * Screens a web address, records it and starts a command with it, then collects finished child
 * processes once per frame. open() checks on behalf of every subclass before it calls the virtual
 * hand(); the pid that CommandBrowser's hand() gets stays in m_children until pump() reaps it.
 */
#include "platform/browser/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"

extern char** environ;

namespace brisklet {

namespace {

bool isWebAddress(std::string_view address) {
    const bool web = address.starts_with("http://") || address.starts_with("https://");
    // The cast matters where char is signed: UTF-8 bytes such as 0xC3 would be negative there,
    // count as below 0x20 and be refused.
    return web && std::ranges::none_of(address, [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
           });
}

}  // namespace

Result<> Browser::open(const std::string& address) {
    if (!isWebAddress(address))
        return Error{"refused an address that is not a plain http or https address"};
    // Recorded before the hand-off, so an address whose command fails to start is in the list too.
    m_opened.push_back(address);
    return hand(address);
}

CommandBrowser::CommandBrowser(Log& log, std::string command)
    : m_log(log), m_command(std::move(command)) {}

Result<> CommandBrowser::hand(const std::string& address) {
    std::string program = m_command;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ))
        return Error{"cannot start \"" + m_command + "\": " + std::strerror(error)};
    m_children.push_back(child);
    return {};
}

void CommandBrowser::pump(double) {
    std::erase_if(m_children, [this](pid_t child) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // With WNOHANG, 0 means the child is still running, so its pid is kept for the next pump.
        if (done == 0) return false;
        if (done == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            m_log.warning("browser: \"" + m_command + "\" ended with status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        }
        return true;  // ended, or no longer ours to wait for
    });
}

}  // namespace brisklet
