// The desktop audio server pumped as the engine pumps it (30 frames a second), with real
// decoded clips: a source's time, the end of a clip, what a clip's holds keep, and which voices
// reach the output.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/DesktopAudioServer.h"
#include "platform/audio/RecordedOutput.h"
#include "platform/log/Log.h"
#include "platform/video/TestMedia.h"

namespace brisklet {
namespace {

// One step at 30 frames a second. The tests work out the expected times from it, so 15 frames make
// 0.5 s.
constexpr double kFrame = 1.0 / 30;

using test::RecordedOutput;

// The order of the members matters: the server logs to `log` and its output writes into `heard`,
// so both come before it and outlive it, and `source` and `tone` are made by calls on the finished
// server.
struct ServerFixture : ::testing::Test {
    Log log{Log::Echo::Silent};
    std::vector<Voice> heard;
    DesktopAudioServer server{log, std::make_unique<RecordedOutput>(heard)};
    SourceId source = server.createSource();
    ClipId tone = decode("tone.mp3", "file:///x/tone.mp3");  // 2 s

    // The file gives the bytes and the locator gives the name and the extension, so a test may
    // pair them freely. The returned clip starts with a hold of its own, which lasts until
    // releaseClip.
    ClipId decode(const char* file, const char* locator) {
        const auto bytes = test::readBytes(test::testMediaDir() / file);
        return server.decodeClip(bytes, locator, ClipSpace::Positional, ClipLoading::Decoded);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) server.pump(kFrame);
    }
};

// From 0.5 s, 15 frames lead to 1.0 s. The ten paused frames add nothing, and three more after
// play give 1.1 s, so play goes on from the kept time rather than from the start.
TEST_F(ServerFixture, TimeFollowsTheFrameClockPauseKeepsItPlayContinues) {
    ASSERT_NEAR(server.clipInfo(tone).length, 2.0f, 0.08f);
    server.play(source);  // no clip: nothing
    EXPECT_FALSE(server.isPlaying(source));
    server.setClip(source, tone);
    server.setTime(source, 0.5f);
    server.play(source);
    frames(15);
    EXPECT_NEAR(server.time(source), 1.0f, 1e-4);
    server.pause(source);
    frames(10);
    EXPECT_NEAR(server.time(source), 1.0f, 1e-4);
    server.play(source);
    frames(3);
    EXPECT_NEAR(server.time(source), 1.1f, 1e-4);
}

TEST_F(ServerFixture, AClipThatEndsStopsAndRewindsUnlessTheSourceLoops) {
    const float length = server.clipInfo(tone).length;
    server.setClip(source, tone);
    server.setTime(source, 99);  // kept within the clip
    EXPECT_FLOAT_EQ(server.time(source), length);
    // The clip has 0.05 s left and two frames take about 0.067 s, so the second one passes the
    // end.
    server.setTime(source, length - 0.05f);
    server.play(source);
    frames(2);
    EXPECT_FALSE(server.isPlaying(source));
    EXPECT_EQ(server.time(source), 0.0f);

    server.setLooping(source, Looping::On);
    server.setTime(source, length - 0.05f);
    server.play(source);
    // Three frames are 0.1 s: 0.05 s reaches the end and the other 0.05 s carries over into the
    // next round. A loop that restarted at exactly 0 would lose that remainder.
    frames(3);
    EXPECT_TRUE(server.isPlaying(source));
    EXPECT_NEAR(server.time(source), 0.05f, 1e-3);

    // An empty id takes the clip away and also stops the source, which was still looping here.
    server.setClip(source, {});
    EXPECT_FALSE(server.clip(source));
    EXPECT_FALSE(server.isPlaying(source));
}

TEST_F(ServerFixture, AnUndecodableBodyGivesAnEmptyClipAndALogLine) {
    const std::string text = "<html><body>404 Not Found</body></html>\n";
    const std::vector<std::uint8_t> textBytes(text.begin(), text.end());
    std::vector<std::uint8_t> noise(20000);
    // A fixed formula gives the same bytes in each run. 7919 is no multiple of the prime 251, so
    // the values run through 0 to 250 in a scattered order: 0, 138, 25 and so on.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    // `name` is what the clip should be called: the locator without its extension, or the whole
    // locator where it has none.
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* locator;
        const char* name;
    };
    const Case cases[] = {
        {textBytes, "A01r001.mp3", "A01r001"},  // text that claims to be MP3
        {{}, "A01r002.wav", "A01r002"},         // nothing fetched
        {noise, "A01r003", "A01r003"},          // nothing to probe
        {test::readBytes(test::testMediaDir() / "tone.mp3"), "tone.wav",
         "tone"},  // the extension decides the format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator);
        // Each case must see its own log line alone, since the count below is exactly one.
        log.clear();
        // The free function reports failure through its Result and is given no log, so the single
        // entry counted below comes from the server's call.
        const Result<AudioClip> decoded =
            decodeAudioClip(c.bytes, c.locator, ClipSpace::Positional, ClipLoading::Decoded);
        EXPECT_FALSE(decoded);
        const ClipId clip =
            server.decodeClip(c.bytes, c.locator, ClipSpace::Positional, ClipLoading::Decoded);
        ASSERT_TRUE(clip);
        EXPECT_EQ(server.clipInfo(clip).name, c.name);
        EXPECT_EQ(server.clipInfo(clip).length, 0.0f);
        EXPECT_EQ(server.clipInfo(clip).space, ClipSpace::Positional);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries().front().level, LogLevel::Error);
        EXPECT_TRUE(log.contains(std::string("cannot decode audio ") + c.locator));
        // An empty clip is a clip all the same: it plays for no time.
        server.setClip(source, clip);
        server.play(source);
        frames(1);
        EXPECT_FALSE(server.isPlaying(source));
    }
}

// The clip has three holds here: the decoder's and one for each source. They are dropped one by
// one, and the clip must last until the third goes.
TEST_F(ServerFixture, AClipIsKeptWhileHeldOrPlayedAndHandlesAreNeverReused) {
    const SourceId other = server.createSource();
    server.setClip(source, tone);
    server.setClip(other, tone);
    server.releaseClip(tone);  // the decoder's hold
    EXPECT_GT(server.clipInfo(tone).length, 1.9f);
    server.setClip(source, {});
    EXPECT_GT(server.clipInfo(tone).length, 1.9f);  // the other source still has it
    // Releasing a source drops its hold on the clip too, and this was the last one.
    server.releaseSource(other);
    EXPECT_EQ(server.clipInfo(tone).name, "");  // gone
    server.setClip(source, tone);               // names nothing any more
    EXPECT_FALSE(server.clip(source));
    const ClipId next = decode("tone.wav", "tone.wav");
    // Greater, not just different: values only go up here, so the stale `tone` can't come to name
    // the new clip.
    EXPECT_GT(next.value, tone.value);
    EXPECT_EQ(server.clipInfo(next).name, "tone");
}

TEST_F(ServerFixture, OnlyPlayingAudibleSourcesAreHeardAndAudibilityTakesAtOnce) {
    const SourceId quiet = server.createSource();
    server.setClip(source, tone);
    server.setClip(quiet, tone);
    server.setVolume(source, 0.5f);
    server.play(source);
    frames(1);
    // An assertion that stops the test, because heard[0] is read next.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, source.value);
    EXPECT_EQ(heard[0].volume, 0.5f);
    // The voice carries the time after the frame's step, not the 0 it started from.
    EXPECT_NEAR(heard[0].time, kFrame, 1e-4);
    server.play(quiet);
    server.setAudible(quiet, Audible::No);
    frames(1);
    // Both sources are playing now, but the inaudible one is left out of what the output gets.
    EXPECT_EQ(heard.size(), 1u);
    server.setAudible(source, Audible::No);  // between pumps: handed over at once
    EXPECT_TRUE(heard.empty());
    // `quiet` was playing all along, so it is heard again without another play or pump.
    server.setAudible(quiet, Audible::Yes);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, quiet.value);
    // Releasing a playing source also hands the voices over at once; no pump follows before the
    // check.
    server.releaseSource(quiet);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace brisklet
