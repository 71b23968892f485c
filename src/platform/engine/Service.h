#pragma once
// A platform service that the engine pumps once per frame, at the start of the frame, after
// the clock has advanced (fetches progress, players and sources advance, the tracker reads
// the newest camera frame). Services are pumped in the order they were added.

namespace brisklet {

class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void pump(double deltaSeconds) = 0;  // advance by one frame of deltaSeconds
};

}  // namespace brisklet
