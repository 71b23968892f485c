// Videos and sound clips are decoded by a module the process opens on its first video or clip;
// without the module nothing plays and the developer log says why. Each case runs in a fresh run of
// this executable, where no earlier test has opened the module yet.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/audio/DesktopAudioServer.h"
#include "platform/log/Log.h"
#include "platform/video/DesktopVideoServer.h"
#include "platform/video/TestMedia.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;

bool mapped(std::string_view library) {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), {}};
    return text.find(library) != std::string::npos;
}

// Runs `check` in a new process of this executable; the problems it returns, one a line, fail
// the test.
void inFreshProcess(const std::function<std::string()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string problems = check();
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string expect(bool holds, const std::string& what) { return holds ? "" : what + "\n"; }

// The state a drawn player reaches for `locator` after the frames that open it.
VideoState playedState(const std::string& locator, Log& log) {
    DesktopVideoServer server(log, test::testMediaDir().string());
    const PlayerId player = server.createPlayer();
    server.load(player, locator);
    server.play(player);
    for (int frame = 0; frame < 10; ++frame) {
        server.pump(1.0 / 30);
        server.setPictureWanted(player, PictureWanted::Yes);
    }
    return server.state(player);
}

TEST(DecodingModule, AVideoAndAClipPlayThroughTheModuleOpenedOnFirstUse) {
    inFreshProcess([] {
        const fs::path media = test::testMediaDir();
        std::string problems = expect(!mapped("libbrisklet_decoding"), "the module is open early");
        Log log(Log::Echo::Silent);
        const Result<AudioClip> clip = decodeAudioClip(
            test::readBytes(media / "tone.wav"), "tone.wav", ClipSpace::Flat, ClipLoading::Decoded);
        problems += expect(clip && clip->sampleRate == 22050 && clip->length() > 1.4f, "the clip");
        problems += expect(mapped("libbrisklet_decoding"), "the first clip opened the module");
        const VideoState state = playedState("file://" + (media / "colours.mp4").string(), log);
        problems += expect(state == VideoState::Playing, "the video plays");
        problems += expect(log.entries().empty(), "a quiet log");
        return problems;
    });
}

TEST(DecodingModule, WithoutTheModuleNothingPlaysAndTheLogSaysWhy) {
    inFreshProcess([] {
        const fs::path media = test::testMediaDir();
        const fs::path empty = media / "no-modules";
        fs::create_directories(empty);
        ::setenv("BRISKLET_MODULE_DIR", empty.c_str(), 1);
        Log log(Log::Echo::Silent);
        const VideoState state = playedState("file://" + (media / "colours.mp4").string(), log);
        std::string problems = expect(state == VideoState::Error, "the player is in error");
        DesktopAudioServer audio(log, std::make_unique<SilentAudioOutput>());
        const ClipId clip = audio.decodeClip(test::readBytes(media / "tone.wav"), "tone.wav",
                                             ClipSpace::Flat, ClipLoading::Decoded);
        problems += expect(clip && audio.clipInfo(clip).length == 0, "the clip is empty");
        const std::string missing =
            "cannot load the decoding module: " + (empty / "libbrisklet_decoding.so").string();
        int errors = 0;
        for (const LogEntry& e : log.entries()) {
            errors += e.level == LogLevel::Error ? 1 : 0;
            problems += expect(e.text.find(missing) != std::string::npos, "log: " + e.text);
        }
        problems += expect(errors == 2, "one error for the video, one for the clip");
        return problems;
    });
}

}  // namespace
}  // namespace brisklet
