#pragma once
// Headless Chromium for tests that load a page the way a learner's browser does: one run per
// address, with a fresh profile in a folder the test owns, printing the page's document once its
// script has settled. The browser gets a process group of its own; whatever is left of that group
// when the run ends (or the test fails part way) is killed, so no browser outlives its test.
//
// The browser is BRISKLET_CHROMIUM when set, else the first "chromium" on PATH. Its background
// traffic (updates, sync, field trials) is turned off: only the page's own server is reached.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace brisklet::test {

class HeadlessChromium {
public:
    // The browser to run, or nothing when none is installed. A browser named in
    // BRISKLET_CHROMIUM is taken as it is, so a wrong setting fails rather than skips.
    static std::optional<std::filesystem::path> find() {
        if (const char* chosen = std::getenv("BRISKLET_CHROMIUM"); chosen && *chosen)
            return std::filesystem::path(chosen);
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (folder.empty()) continue;
            const std::filesystem::path candidate = std::filesystem::path(folder) / "chromium";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return std::nullopt;
    }

    struct Result {
        bool finished = false;  // the browser ended by itself, with status 0
        std::string document;   // what --dump-dom printed
        std::string errors;     // its standard error, for failure messages
    };

    // `folder` holds this browser's profiles and logs; the test removes it.
    HeadlessChromium(std::filesystem::path executable, std::filesystem::path folder)
        : m_executable(std::move(executable)), m_folder(std::move(folder)) {}
    ~HeadlessChromium() { stop(); }
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Loads `address` in a new profile and answers the document as the page left it. Virtual time
    // stands still while the page's requests are out, so the budget bounds the page's own timers,
    // not the server; `limit` bounds the whole run in real time.
    Result dumpDocument(const std::string& address,
                        std::chrono::seconds limit = std::chrono::seconds(60)) {
        stop();
        const std::filesystem::path profile = m_folder / ("profile-" + std::to_string(++m_runs));
        const std::filesystem::path errors =
            m_folder / ("chromium-" + std::to_string(m_runs) + ".log");
        std::filesystem::create_directories(profile);

        std::vector<std::string> arguments = {m_executable.string(),
                                              "--headless",
                                              "--disable-gpu",
                                              "--disable-quic",
                                              "--no-first-run",
                                              "--no-default-browser-check",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--disable-extensions",
                                              "--disable-default-apps",
                                              "--metrics-recording-only",
                                              "--password-store=basic",
                                              "--user-data-dir=" + profile.string(),
                                              "--virtual-time-budget=5000",
                                              "--dump-dom"};
        // Chromium refuses to start as root with its sandbox on; a learner never runs it so.
        if (::geteuid() == 0) arguments.push_back("--no-sandbox");
        arguments.push_back(address);

        Result result;
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            result.errors = "pipe failed";
            return result;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, led by the browser
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed =
            posix_spawn(&m_pid, m_executable.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (failed != 0) {
            ::close(pipeEnds[0]);
            m_pid = -1;
            result.errors = "cannot start " + m_executable.string();
            return result;
        }

        // Read until the browser and its helpers have closed the output, or the limit.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{pipeEnds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.document.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeEnds[0]);
        // Give the browser what is left of the limit to exit by itself.
        siginfo_t info{};
        while (std::chrono::steady_clock::now() < deadline) {
            info.si_pid = 0;
            if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                info.si_pid == m_pid)
                break;
            ::poll(nullptr, 0, 50);
        }
        result.finished = info.si_pid == m_pid && info.si_code == CLD_EXITED && info.si_status == 0;
        stop();
        std::ifstream log(errors, std::ios::binary);
        result.errors.assign(std::istreambuf_iterator<char>(log), {});
        return result;
    }

    // Kills the browser's group and reaps the browser. The browser is not reaped before its
    // group is killed, so the group's number cannot have been given to anyone else.
    void stop() {
        if (m_pid <= 0) return;
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    std::filesystem::path m_executable;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_runs = 0;
};

// The text inside the element with this id attribute, as the document printed it ("" when the
// element is empty, nothing when there is no such element).
inline std::optional<std::string> elementText(const std::string& document, std::string_view id) {
    const std::string attribute = "id=\"" + std::string(id) + "\"";
    const auto at = document.find(attribute);
    if (at == std::string::npos) return std::nullopt;
    const auto open = document.rfind('<', at);
    const auto contentStart = document.find('>', at);
    if (open == std::string::npos || contentStart == std::string::npos) return std::nullopt;
    const auto nameEnd = document.find_first_of(" \t\n>", open + 1);
    const std::string closing = "</" + document.substr(open + 1, nameEnd - open - 1) + ">";
    const auto contentEnd = document.find(closing, contentStart);
    if (contentEnd == std::string::npos) return std::nullopt;
    return document.substr(contentStart + 1, contentEnd - contentStart - 1);
}

}  // namespace brisklet::test
