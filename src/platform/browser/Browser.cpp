#include "platform/browser/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"

extern char** environ;

namespace brisklet {

namespace {

// A browser command takes an address that starts with "-" for an option, and one with a line
// break may confuse whatever it passes the address on to.
bool isWebAddress(std::string_view address) {
    const bool web = address.starts_with("http://") || address.starts_with("https://");
    return web && std::ranges::none_of(address, [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
           });
}

}  // namespace

Browser::Browser(Log& log, std::string command, BrowserMode mode)
    : m_log(log), m_command(std::move(command)), m_mode(mode) {}

bool Browser::open(const std::string& address) {
    if (!isWebAddress(address)) {
        m_log.error("browser: refused an address that is not a plain http or https address");
        return false;
    }
    m_opened.push_back(address);
    if (m_mode == BrowserMode::RecordOnly) return true;
    std::string program = m_command;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ)) {
        m_log.error("browser: cannot start \"" + m_command + "\": " + std::strerror(error));
        return false;
    }
    m_children.push_back(child);
    return true;
}

void Browser::pump(double) {
    std::erase_if(m_children, [this](pid_t child) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == 0) return false;
        if (done == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            m_log.warning("browser: \"" + m_command + "\" ended with status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        }
        return true;  // ended, or no longer ours to wait for
    });
}

}  // namespace brisklet
