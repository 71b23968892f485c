#pragma once
// Runs a shell command line built by a test (its own paths and flags) and collects what it
// printed, standard error included, with its exit status.

#include <sys/wait.h>

#include <array>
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

}  // namespace brisklet::test
