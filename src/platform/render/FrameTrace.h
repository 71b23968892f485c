#pragma once
// The frames a front end drew, for measuring the app from outside (the benchmarks, the window's
// tests): one line per frame, written and flushed as its drawing phase ends,
//   FRAME NUMBER BEGAN_US DRAWN_US CPU_US PAINTED SHOWN
// BEGAN_US is when the frame began and DRAWN_US when its drawing phase ended, on the monotonic
// clock (CLOCK_MONOTONIC, one clock for every process of the machine), in microseconds; CPU_US
// the CPU time the whole process has used so far; PAINTED 1 when the picture was painted again
// (what it shows changed), SHOWN 1 when it was put in the window.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/Result.h"

namespace brisklet {

enum class Painted { No, Yes };
enum class Shown { No, Yes };

class FrameTrace {
public:
    static Result<std::unique_ptr<FrameTrace>> open(const std::string& path);  // starts it empty
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    // The frame `number`, begun at `began`, has been drawn just now.
    void frame(std::uint64_t number, std::chrono::steady_clock::time_point began, Painted painted,
               Shown shown);

private:
    explicit FrameTrace(std::FILE* file) : m_file(file) {}

    std::FILE* m_file;
};

}  // namespace brisklet
