#pragma once
// When the next frame is due on the real clock. Due times advance by whole steps of the target
// frame rate, so frames keep their rate however long each one takes within its step; a frame
// that runs past its due time starts the schedule again from the moment it ended, so the frames
// after a stall do not hurry to catch up. A frame that began early (input woke the loop) moves
// the schedule to itself: the next frame is never due more than one step after the end of the
// last, however many frames ran early.

#include <chrono>

namespace brisklet {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::time_point start = Clock::now()) : m_due(start) {}

    // The time the next frame is due, at `frameRate` frames a second (30 when not above 0),
    // asked when a frame has ended at `now`.
    Clock::time_point next(int frameRate, Clock::time_point now = Clock::now());

private:
    Clock::time_point m_due;
};

}  // namespace brisklet
