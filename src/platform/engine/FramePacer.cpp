#include "platform/engine/FramePacer.h"

namespace brisklet {

namespace {

constexpr int kFallbackFrameRate = 30;

}  // namespace

FramePacer::Clock::time_point FramePacer::next(int frameRate, Clock::time_point now) {
    const int rate = frameRate > 0 ? frameRate : kFallbackFrameRate;
    m_due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    if (now > m_due) m_due = now;
    return m_due;
}

}  // namespace brisklet
