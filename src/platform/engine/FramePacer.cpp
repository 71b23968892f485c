/*
 * Moves one stored due time forward per call, so each result builds on the last.
 */
#include "platform/engine/FramePacer.h"

#include <algorithm>

namespace brisklet {

namespace {

constexpr int kFallbackFrameRate = 30;

}  // namespace

FramePacer::Clock::time_point FramePacer::next(int frameRate, Clock::time_point now) {
    const int rate = frameRate > 0 ? frameRate : kFallbackFrameRate;
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // With a 33 ms step and m_due at 100, now at 110 gives 133, 150 gives 150 and 50 gives 83.
    m_due = std::clamp(m_due + step, now, now + step);
    return m_due;
}

}  // namespace brisklet
