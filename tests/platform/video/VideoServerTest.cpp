// The desktop video server on real files: its states, what each reports, and the picture,
// pumped as the engine pumps it (30 frames a second).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "TestMedia.h"
#include "platform/log/Log.h"
#include "platform/video/DesktopVideoServer.h"

namespace brisklet {
namespace {

constexpr double kFrame = 1.0 / 30;

// Members are built in the order written, and that order matters: the server takes the log, and
// the player comes from the server.
struct ServerFixture : ::testing::Test {
    Log log{Log::Echo::Silent};
    DesktopVideoServer server{log, test::testMediaDir().string()};
    PlayerId player = server.createPlayer();
    std::string colours = "file://" + (test::testMediaDir() / "colours.mp4").string();

    VideoState state() const { return server.state(player); }
    // Pumps `count` frames; a drawn player's picture follows it, as the video nodes ask.
    void frames(int count, PictureWanted drawn = PictureWanted::Yes) {
        for (int i = 0; i < count; ++i) {
            server.pump(kFrame);
            server.setPictureWanted(player, drawn);
        }
    }
    // Loading only puts the player in NotReady; the next pump opens the file. The result is Ready
    // or Error, so the caller checks which.
    void loadReady(const std::string& locator) {
        server.load(player, locator);
        EXPECT_EQ(state(), VideoState::NotReady);
        frames(1);
    }
    // Reads the middle pixel's first three bytes. The player must already have a picture, since
    // the pointer is followed without a check.
    std::array<int, 3> centreColour() const {
        const Texture& t = *server.picture(player);
        const std::uint8_t* p = t.pixel(t.width / 2, t.height / 2);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(ServerFixture, LoadIsNeverInstantAndEachStateReportsItsTimes) {
    loadReady(colours);
    ASSERT_EQ(state(), VideoState::Ready);
    EXPECT_NEAR(server.durationMs(player), 5000, 50);
    EXPECT_EQ(server.positionMs(player), 0);
    EXPECT_EQ(server.loadedLocator(player), colours);

    server.play(player);
    frames(45);  // 1.5 s
    EXPECT_EQ(state(), VideoState::Playing);
    EXPECT_EQ(server.positionMs(player), 1500);
    auto c = centreColour();  // the second second is green
    EXPECT_LT(c[0], 40);
    EXPECT_GT(c[1], 200);

    server.pause(player);
    // Ten more pumps leave the position at 1500 while paused, yet a seek is taken and reported at
    // once, without a pump.
    frames(10);
    EXPECT_EQ(state(), VideoState::Paused);
    EXPECT_EQ(server.positionMs(player), 1500);
    server.seek(player, 3500);
    EXPECT_EQ(server.positionMs(player), 3500);

    // Stopping resets the position but keeps the duration. The duration drops to 0 only when play
    // starts a new load, and comes back once the file is open.
    server.stop(player);
    EXPECT_EQ(state(), VideoState::Stopped);
    EXPECT_EQ(server.positionMs(player), 0);
    EXPECT_NEAR(server.durationMs(player), 5000, 50);
    server.seek(player, 1000);  // not taken while stopped
    server.play(player);        // loads the same file again, without starting it
    EXPECT_EQ(state(), VideoState::NotReady);
    EXPECT_EQ(server.durationMs(player), 0);
    frames(1);
    EXPECT_EQ(state(), VideoState::Ready);
}

TEST_F(ServerFixture, TheEndIsReportedForOnePumpAndPlayStartsAgainFromZero) {
    loadReady(colours);
    server.play(player);
    int endsSeen = 0;
    // 200 pumps make about 6.7 s, more than the 5 s file, so the end falls inside the loop.
    // Looking after each pump shows that the player is listed once, not for as long as it stays in
    // End.
    for (int i = 0; i < 200; ++i) {
        frames(1);
        endsSeen += static_cast<int>(
            std::count(server.endedPlayers().begin(), server.endedPlayers().end(), player));
    }
    EXPECT_EQ(state(), VideoState::End);
    EXPECT_EQ(server.positionMs(player), server.durationMs(player));
    EXPECT_EQ(endsSeen, 1);
    server.seek(player, 100);  // not taken at the end
    server.pause(player);      // nothing
    EXPECT_EQ(state(), VideoState::End);
    server.play(player);
    EXPECT_EQ(state(), VideoState::Playing);
    frames(1);
    // One pump of 1/30 s is 33.3 ms, reported as 33, so playback restarted from zero.
    EXPECT_EQ(server.positionMs(player), 33);
}

TEST_F(ServerFixture, PlayWhileNotReadyLoadsTheLastFileAndStartsWhenReady) {
    loadReady(colours);
    server.unload(player);
    EXPECT_EQ(state(), VideoState::NotReady);
    // Neither call leaves a trace while NotReady: the player still starts, and at 0 rather than
    // 1000. Unlike play after stop, this play is remembered and goes on to Playing by itself.
    server.seek(player, 1000);
    server.pause(player);
    server.play(player);
    EXPECT_EQ(state(), VideoState::NotReady);
    frames(1);
    EXPECT_EQ(state(), VideoState::Playing);
    EXPECT_EQ(server.positionMs(player), 0);
}

TEST_F(ServerFixture, AFileThatCannotBeOpenedIsAnErrorWithALogLine) {
    // One player takes all the locators in turn, so from the second on this also checks that a new
    // load leaves Error for NotReady.
    for (std::string locator :
         {std::string("file:///nowhere/P0001.mp4"), std::string("missing.mp4"),
          std::string("http://example.invalid/x.mp4"), std::string(""),
          std::string("../colours.mp4")}) {
        loadReady(locator);
        EXPECT_EQ(state(), VideoState::Error) << locator;
        EXPECT_EQ(server.durationMs(player), 0);
        server.play(player);
        EXPECT_EQ(state(), VideoState::Error);
    }
    EXPECT_TRUE(log.contains("VideoPlayer: cannot open 'file:///nowhere/P0001.mp4'"));
    auto text = (test::testMediaDir() / "not-a-video.mp4");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // server opens the file.
    std::ofstream(text) << "this is text, not a video";
    loadReady("not-a-video.mp4");  // a packaged name, resolved under the asset root
    EXPECT_EQ(state(), VideoState::Error);
}

TEST_F(ServerFixture, APictureIsDecodedOnlyWhileWanted) {
    EXPECT_EQ(server.picture(player), nullptr);  // no file opened yet
    loadReady(colours);
    server.play(player);
    frames(15, PictureWanted::No);
    const TexturePtr picture = server.picture(player);
    ASSERT_TRUE(picture);
    const std::uint64_t version = picture->version;
    frames(30, PictureWanted::No);
    EXPECT_EQ(picture->version, version);  // the position moved on, the picture did not
    // The pump inside frames(1) still runs with the picture unwanted, so it is the
    // setPictureWanted call after it that brings the picture up to date.
    frames(1);
    EXPECT_GT(picture->version, version);
    EXPECT_EQ(server.picture(player), picture);  // one texture for the player's life
    auto c = centreColour();                     // 1.5 s: green
    EXPECT_GT(c[1], 200);
}

TEST_F(ServerFixture, PlayersAreIndependentAndAReleasedOneReadsAsNothing) {
    const PlayerId other = server.createPlayer();
    EXPECT_NE(other, player);
    loadReady(colours);
    server.play(player);
    frames(3);
    EXPECT_EQ(server.state(other), VideoState::NotReady);
    // A released handle can still be asked about: it answers like a player that never loaded, with
    // NotReady, an empty locator and no picture.
    server.releasePlayer(player);
    EXPECT_EQ(state(), VideoState::NotReady);
    EXPECT_EQ(server.loadedLocator(player), "");
    EXPECT_EQ(server.picture(player), nullptr);
    server.play(player);  // nothing, and no new player
    frames(1);
    EXPECT_EQ(state(), VideoState::NotReady);
    EXPECT_GT(server.createPlayer().value, other.value);  // handles are never reused
}

}  // namespace
}  // namespace brisklet
