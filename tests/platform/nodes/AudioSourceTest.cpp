// The audio source component over the desktop audio server, in a live scene: heard only while
// its object is shown, copies, and clips kept while the component that decoded them lives.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/DesktopAudioServer.h"
#include "platform/audio/RecordedOutput.h"
#include "platform/engine/Dump.h"
#include "platform/engine/Engine.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/video/TestMedia.h"

namespace brisklet {
namespace {

using test::RecordedOutput;

// A scene with one speaker object, whose audio goes to a RecordedOutput: after a frame, heard
// lists the voices that frame made audible. The initialisers run in the order of declaration, and
// nodes needs log, engine and heard, so it has to stay below them.
struct SourceFixture : ::testing::Test {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    std::vector<Voice> heard;
    AudioNodes& nodes = addAudioServer(
        engine, std::make_shared<DesktopAudioServer>(log, std::make_unique<RecordedOutput>(heard)));
    ScreenObject* speaker = nullptr;
    AudioSource* source = nullptr;
    ClipId tone;  // 2 s

    SourceFixture() {
        engine.registerScene("s", [this](Engine& e, const std::string&) {
            auto o = ScreenObject::create("Speaker");
            source = o->addComponent<AudioSource>();
            speaker = e.addRoot(o);
        });
        // Builds the scene through the callback above, which sets speaker and source; decodeClip
        // needs the source right after, as the clip's holder.
        engine.startWithScene("s");
        const auto bytes = test::readBytes(test::testMediaDir() / "tone.mp3");
        tone = nodes.decodeClip(*source, bytes, "file:///x/tone.mp3", ClipSpace::Positional,
                                ClipLoading::Decoded);
    }
};

TEST_F(SourceFixture, ItPlaysItsClipOnTheFrameClockAndIsHeardOnlyWhileShown) {
    source->setClip(tone);
    source->setTime(0.5f);
    source->play();
    // 15 frames at 30 a second add half a second to the 0.5 s start. The server gives the output
    // its voices during a frame, so each change below needs one before heard shows it.
    engine.runFrames(15);
    EXPECT_NEAR(source->time(), 1.0f, 1e-4);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, source->source().value);
    speaker->hide();
    engine.runFrame();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(source->isPlaying());  // silent, not paused
    speaker->show();
    engine.runFrame();
    EXPECT_EQ(heard.size(), 1u);
    source->pause();
    engine.runFrame();
    EXPECT_TRUE(heard.empty());
}

TEST_F(SourceFixture, ACopyHasTheClipLoopingAndVolumeStoppedAtZero) {
    source->setClip(tone);
    source->setLooping(Looping::On);
    source->setVolume(0.25f);
    source->setTime(1);
    source->play();
    auto* copy = engine.instantiate(*speaker)->getComponent<AudioSource>();
    // The copy has a server source of its own, so playing or seeking one leaves the other alone,
    // while both refer to the same clip.
    EXPECT_NE(copy->source(), source->source());
    EXPECT_EQ(copy->clip(), tone);
    EXPECT_EQ(copy->looping(), Looping::On);
    EXPECT_EQ(copy->volume(), 0.25f);
    EXPECT_EQ(copy->time(), 0.0f);
    EXPECT_FALSE(copy->isPlaying());
}

TEST_F(SourceFixture, TheDumpNamesTheClipAndADecodedClipLastsAsLongAsItsHolder) {
    source->setClip(tone);
    const nlohmann::json dumped = dumpComponent(*source)["fields"];
    EXPECT_EQ(dumped["clip"], "tone");
    // MP3 sound comes in whole frames with padding, so the decoded length is only near 2 s.
    EXPECT_NEAR(dumped["length"].get<float>(), 2.0f, 0.08f);
    EXPECT_EQ(dumped["loop"], false);

    AudioServer& server = nodes.server();
    source->setClip({});
    engine.runFrame();
    EXPECT_EQ(server.clipInfo(tone).name, "tone");  // its holder, the source, lives
    engine.destroy(speaker);
    engine.runFrames(2);
    // An id whose clip is gone still gets an answer, with an empty name.
    EXPECT_EQ(server.clipInfo(tone).name, "");
}

}  // namespace
}  // namespace brisklet
