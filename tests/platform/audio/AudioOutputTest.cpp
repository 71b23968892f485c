#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "StderrOf.h"
#include "platform/audio/AudioOutput.h"
#include "platform/log/Log.h"

namespace brisklet {
namespace {

// SDL's dummy driver runs the callback thread at the device's pace without any sound card.
class AudioOutputTest : public ::testing::Test {
protected:
    void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    Log log{Log::Echo::Silent};
};

TEST_F(AudioOutputTest, TheDeviceOutputMixesOnTheSoundThread) {
    useDriver("dummy");
    DeviceAudioOutput output(log);
    ASSERT_TRUE(output.isOpen());
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(48000 * 2, 0.25f);
    for (int frame = 0; frame < 200 && output.framesMixed() < 4096; ++frame) {
        output.submit({{1, clip, frame * 0.01, true, 1.0f}});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(output.framesMixed(), 4096u);
}

TEST_F(AudioOutputTest, FallsBackToSilenceWithoutADevice) {
    useDriver("no-such-driver");
    auto output = openAudioOutput(AudioMode::Device, log);
    ASSERT_TRUE(output);
    EXPECT_NE(dynamic_cast<SilentAudioOutput*>(output.get()), nullptr);
    EXPECT_TRUE(log.contains("sound plays nowhere"));
    output->submit({{1, nullptr, 0.0, true, 1.0f}});
}

// Left to choose, the output tries only drivers that have a server or a card to talk to, so a
// machine without sound gets silence and no complaints from sound libraries on stderr.
TEST_F(AudioOutputTest, ChoosesItsDriverWithoutNoiseOnStderr) {
    unsetenv("SDL_AUDIODRIVER");
    const std::string noise = test::stderrOf([&] {
        auto output = openAudioOutput(AudioMode::Device, log);
        output.reset();
    });
    EXPECT_EQ(noise, "");
    EXPECT_TRUE(log.contains("sound through ") || log.contains("sound plays nowhere"));
}

TEST_F(AudioOutputTest, HeadlessRunsAreSilentWithoutTouchingTheDevice) {
    useDriver("no-such-driver");
    auto output = openAudioOutput(AudioMode::Silent, log);
    EXPECT_NE(dynamic_cast<SilentAudioOutput*>(output.get()), nullptr);
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace brisklet
