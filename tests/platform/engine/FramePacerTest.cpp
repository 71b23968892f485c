// The real clock's frame schedule, on made-up times: steps of the target rate, kept whatever a
// frame takes within its step, started again after a stall, never more than a step ahead after
// frames that input woke early.

#include <gtest/gtest.h>

#include "platform/engine/FramePacer.h"

namespace brisklet {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

const Clock::time_point kStart{10s};

TEST(FramePacer, FramesFallDueInWholeStepsOfTheRateHoweverLongEachTakesWithinIt) {
    FramePacer pacer(kStart);
    // Frames that end 1, 19 and 5 ms into their steps of 20 ms.
    EXPECT_EQ(pacer.next(50, kStart + 1ms), kStart + 20ms);
    EXPECT_EQ(pacer.next(50, kStart + 39ms), kStart + 40ms);
    EXPECT_EQ(pacer.next(50, kStart + 45ms), kStart + 60ms);
    // The rate the next frame follows is the one asked for then.
    EXPECT_EQ(pacer.next(25, kStart + 61ms), kStart + 100ms);
}

TEST(FramePacer, AFrameThatRanLongStartsTheScheduleAgainWithoutCatchingUp) {
    FramePacer pacer(kStart);
    EXPECT_EQ(pacer.next(50, kStart + 75ms), kStart + 75ms);  // due at once, not three times
    EXPECT_EQ(pacer.next(50, kStart + 76ms), kStart + 95ms);
}

TEST(FramePacer, FramesThatInputWokeEarlyNeverPushTheNextOneMoreThanAStepAhead) {
    FramePacer pacer(kStart);
    EXPECT_EQ(pacer.next(50, kStart + 76ms), kStart + 76ms);
    // A burst of pointer moves: 60 frames, each begun by an event 1 ms after the last one.
    for (int i = 1; i <= 60; ++i) {
        const auto now = kStart + 76ms + i * 1ms;
        EXPECT_LE(pacer.next(50, now), now + 20ms) << "frame " << i;
    }
    // Then the frames fall due in steps again, from the last one.
    EXPECT_EQ(pacer.next(50, kStart + 157ms), kStart + 176ms);
}

TEST(FramePacer, NoTargetRateMeansThirtyFramesASecond) {
    for (int rate : {0, -1}) {
        FramePacer pacer(kStart);
        const auto due = pacer.next(rate, kStart);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(due - kStart), 33333us)
            << rate;
    }
}

}  // namespace
}  // namespace brisklet
