#pragma once
// A platform service that the engine pumps once per frame, at the start of the frame, after
// the clock has advanced (fetches progress, players and sources advance, the tracker reads
// the newest camera frame). Services are pumped in the order they were added.

#include <chrono>

namespace brisklet {

class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void pump(double deltaSeconds) = 0;  // advance by one frame of deltaSeconds
    // On the fixed clock frames take no real time, so outside work (a request to a server)
    // would lag any number of frames behind. At the end of such a frame the engine lets each
    // service wait, up to `budget` of real time, for the work it has under way to finish.
    virtual void settle(std::chrono::milliseconds /*budget*/) {}
    // Outside work under way that a later pump will take over. Where settling cannot block (a
    // browser finishes its requests only between the program's turns), the front end runs no
    // fixed-clock frame while a service is busy, within the same budget.
    virtual bool busy() const { return false; }
};

}  // namespace brisklet
