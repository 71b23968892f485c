// The video player component over the desktop video server, in a live scene: the picture on its
// first output surface while that is shown, its end listeners, and play outside a live scene.

#include <gtest/gtest.h>

#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/video/DesktopVideoServer.h"
#include "platform/video/TestMedia.h"

namespace brisklet {
namespace {

// A component rather than a plain counter, because bindSender ties the listener to a component and
// its method.
class EndCounter : public ComponentOf<EndCounter> {
public:
    static constexpr std::string_view kTypeName = "EndCounter";
    int ends = 0;
    void onEnd(VideoPlayer&) { ++ends; }
};

struct PlayerFixture : ::testing::Test {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    VideoPlayer* player = nullptr;
    Renderer* surface = nullptr;
    EndCounter* counter = nullptr;
    std::string colours = "file://" + (test::testMediaDir() / "colours.mp4").string();

    PlayerFixture() {
        addVideoServer(engine,
                       std::make_shared<DesktopVideoServer>(log, test::testMediaDir().string()));
        engine.registerScene("video", [this](Engine& e, const std::string&) {
            auto root = ScreenObject::create("Player");
            player = root->addComponent<VideoPlayer>();
            counter = root->addComponent<EndCounter>();
            // Bound before the player loads anything, so no end can be missed.
            player->endListeners.push_back(
                bindSender(counter, "EndCounter.onEnd", &EndCounter::onEnd));
            auto s = root->addChild(ScreenObject::create("Surface"));
            surface = s->addComponent<Renderer>();
            player->outputSurfaces.push_back(s.get());
            e.addRoot(root);
        });
        engine.startWithScene("video");
    }
    // Loading does not open the file at once: a frame has to run before the player is Ready and
    // can play. The seek comes after play(), so play starts at ms. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void playFrom(int ms) {
        player->load(colours);
        engine.runFrame();
        ASSERT_EQ(player->state(), VideoState::Ready);
        ASSERT_TRUE(player->play());
        player->seek(ms);
    }
    // Red, green and blue of the middle pixel. The surface must already have its texture, so a
    // frame has to run with the surface shown first.
    std::array<int, 3> centreColour() const {
        const Texture& t = *surface->mainTexture;
        const std::uint8_t* p = t.pixel(t.width / 2, t.height / 2);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(PlayerFixture, ThePictureGoesToTheSurfaceOnlyWhileItIsShown) {
    playFrom(1500);
    engine.runFrame();
    ASSERT_TRUE(surface->mainTexture);
    EXPECT_EQ(surface->mainTexture, player->texture());
    EXPECT_GT(centreColour()[1], 200);  // the second second is green
    // The version changes when a new picture is put in the texture, so an equal number after 30
    // frames means that none was.
    const std::uint64_t version = player->texture()->version;
    surface->object().hide();
    engine.runFrames(30);
    EXPECT_EQ(player->texture()->version, version);  // nothing drawn, nothing decoded
    // The clock ran on while the surface was hidden: 1.5 s plus 30 frames at 30 a second is about
    // 2.5 s, so the picture jumps there instead of resuming on green.
    surface->object().show();
    engine.runFrame();
    EXPECT_LT(centreColour()[1], 40);  // 2.5 s: the third second is blue
    EXPECT_GT(centreColour()[2], 200);
}

TEST_F(PlayerFixture, TheEndTellsTheListenersOnce) {
    playFrom(4800);
    // A second of frames from 4.8 s runs past the end of the clip, and the frames left over must
    // not report the end again.
    engine.runFrames(30);
    EXPECT_EQ(player->state(), VideoState::End);
    EXPECT_EQ(counter->ends, 1);
    ASSERT_TRUE(player->play());  // from the start again, and on to a second end
    // 200 frames are over 6.6 s, enough for the whole clip from the start.
    engine.runFrames(200);
    EXPECT_EQ(counter->ends, 2);
}

TEST_F(PlayerFixture, ACopyHasTheLocatorNotTheOpenFile) {
    playFrom(1000);
    // Copied while the original plays, so a copy that shared its state would show up as Playing
    // here.
    ScreenObject* copy = engine.instantiate(player->object());
    auto* twin = copy->getComponent<VideoPlayer>();
    EXPECT_EQ(twin->loadedLocator(), colours);
    EXPECT_EQ(twin->state(), VideoState::NotReady);
    engine.runFrame();
    EXPECT_EQ(twin->state(), VideoState::NotReady);  // opened only when asked
    ASSERT_TRUE(twin->play());
    engine.runFrame();
    EXPECT_EQ(twin->state(), VideoState::Playing);
    // The twin starts from zero, not from the place the original had reached when it was copied.
    EXPECT_EQ(twin->positionMs(), 0);
    EXPECT_EQ(player->state(), VideoState::Playing);  // the original plays on where it was
    EXPECT_GT(player->positionMs(), 1000);
}

// Without a scene there is no server to reach. Pause, seek and unload do nothing, load only
// remembers the locator, and play, which cannot do its work, returns an error that says why.
TEST(VideoPlayerOutsideAScene, OnlyPlayFails) {
    VideoPlayer player;
    EXPECT_FALSE(player.initialised());
    player.pause();
    player.seek(10);
    player.unload();
    player.load("I001.mp4");
    EXPECT_EQ(player.loadedLocator(), "I001.mp4");
    EXPECT_EQ(player.state(), VideoState::NotReady);
    const Result<> played = player.play();
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error(), "the video player is not in a live scene");
}

}  // namespace
}  // namespace brisklet
