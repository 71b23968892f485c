#pragma once
// What this process wrote on its standard error (file descriptor 2, so libraries' own printing
// too) while a piece of work ran.

#include <unistd.h>

#include <cstdio>
#include <string>

namespace brisklet::test {

template <typename Work>
std::string stderrOf(Work work) {
    std::FILE* captured = std::tmpfile();
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(::fileno(captured), 2);
    work();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(captured);
    std::string text;
    for (int c; (c = std::fgetc(captured)) != EOF;) text += static_cast<char>(c);
    std::fclose(captured);
    return text;
}

}  // namespace brisklet::test
