#pragma once
// Runs a shell command line built by a test (its own paths and flags) and collects what it
// printed, standard error included, with its exit status; and reads a line a child process
// prints (a server's address).

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace brisklet::test {

struct CommandRun {
    int status = -1;     // the exit status; -1 when the command did not run or was killed
    std::string output;  // standard output and standard error together
};

inline CommandRun runCommand(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "cannot run: " + command};
    CommandRun run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The next line from `fd` without its line feed, as far as it came within `limit` of silence.
inline std::string readLine(int fd, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, static_cast<int>(limit.count())) == 1 && ::read(fd, &c, 1) == 1 &&
           c != '\n')
        line += c;
    return line;
}

}  // namespace brisklet::test
