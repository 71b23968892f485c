// The video overlay player (read-out, reload, play/pause, seek bar) and the intro video
// switcher, on a real video file.

#include <gtest/gtest.h>

#include <filesystem>

#include "media/SchoolVideo.h"
#include "media/TimeReadOut.h"
#include "media/VideoPlay.h"
#include "media/VideoSeek.h"
#include "platform/engine/Engine.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/video/DesktopVideoServer.h"
#include "platform/video/TestMedia.h"

namespace brisklet {
namespace {

TEST(TimeReadOut, TruncatesWithoutHours) {
    struct Case {
        float p, d;
        const char* text;
    };
    // Seconds are cut, not rounded, so 59.999 reads 00:59, and minutes run on past 59, so 6000 s
    // reads 100:00. The last case holds the cap for a huge position: 35791394 * 60 + 7 =
    // 2147483647, the largest 32-bit int.
    for (Case c : {Case{0, 0, "00:00 / 00:00"}, Case{59.999f, 60, "00:59 / 01:00"},
                   Case{75.9f, 600.2f, "01:15 / 10:00"}, Case{3599.999f, 6000, "59:59 / 100:00"},
                   Case{1e12f, 0, "35791394:07 / 00:00"}})
        EXPECT_EQ(timeReadOut(c.p, c.d), c.text) << c.p;
}

// Builds the overlay by hand: one canvas carries the player and its controllers, and VideoPlay and
// VideoSeek reach shared state such as isVideoLoad and stopTime through `root`. The checks rest on
// frames of 1/30 s and a clip of 5 s, so 30 frames move the position by 1 s, or 0.2 of the bar.
struct Overlay : ::testing::Test {
    // Declared before the engine, which is built from it, and so destroyed after it.
    Log log{Log::Echo::Silent};
    Engine engine{log};
    // These stay null until startWithScene() has run the scene builder below. The fixture only
    // borrows them from the scene.
    VideoPlayer* player = nullptr;
    VideoRoot* root = nullptr;
    VideoPlay* play = nullptr;
    VideoSeek* seek = nullptr;
    SchoolVideo* school = nullptr;
    std::string colours = "file://" + (test::testMediaDir() / "colours.mp4").string();

    Overlay() {
        // The intro switcher loads its clip by such a bare name. The fixture is built anew for
        // each test, and skip_existing lets it find the copies of an earlier one without throwing.
        for (const char* name : {"I001.mp4", "I002.mp4"})
            std::filesystem::copy_file(test::testMediaDir() / "colours.mp4",
                                       test::testMediaDir() / name,
                                       std::filesystem::copy_options::skip_existing);
        // The server gets the directory that holds the copies, so "I002.mp4" needs no path.
        addVideoServer(engine,
                       std::make_shared<DesktopVideoServer>(log, test::testMediaDir().string()));
        engine.registerScene("overlay", [this](Engine& e, const std::string&) {
            auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
            canvas->addComponent<Canvas>();
            player = canvas->addComponent<VideoPlayer>();
            root = canvas->addComponent<VideoRoot>();
            // The links between components are set here, before the first frame runs the start
            // hooks.
            root->scrMedia = player;
            auto panel = canvas->addChild(ScreenObject::createUI("Panel", {800, 200}));
            root->VideoPlayerRoot = panel.get();
            auto mask = panel->addChild(ScreenObject::createUI("Mask", {0, 0}));
            mask->stretchToParent();
            root->MyMask = mask.get();
            auto time = panel->addChild(ScreenObject::createUI("Time", {300, 60}));
            root->MyTime = time->addComponent<Text>();
            auto button = panel->addChild(ScreenObject::createUI("Play", {80, 80}));
            button->addComponent<Image>()->icon = "play";
            play = canvas->addComponent<VideoPlay>();
            play->videoCtrl = root;
            play->PlayVideoBtn = button.get();
            auto ctrl = panel->addChild(ScreenObject::createUI("TimelineCtrl", {600, 40}));
            ctrl->addComponent<Scrollbar>();
            auto line = panel->addChild(ScreenObject::createUI("Timeline", {600, 40}));
            line->addComponent<Scrollbar>();
            // Starts without width; progress widens it towards the 600 of the Timeline.
            auto fill = line->addChild(ScreenObject::createUI("Playbar", {0, 20}));
            seek = canvas->addComponent<VideoSeek>();
            seek->videoCtrl = root;
            seek->TimelineCtrl = ctrl.get();
            seek->Timeline = line.get();
            seek->Playbar = fill.get();
            school = canvas->addComponent<SchoolVideo>();
            school->scrMedia = player;
            auto ui = canvas->addChild(ScreenObject::createUI("VideoUI", {720, 440}));
            // Hidden at first, so that a test can see video_b() show it.
            ui->hide();
            school->VideoUI = ui.get();
            e.addRoot(canvas);
        });
        engine.startWithScene("overlay");
        engine.runFrame();  // start hooks
    }
    std::string readOut() const { return root->MyTime->text; }
    std::string icon() const { return play->PlayVideoBtn->getComponent<Image>()->icon; }
};

TEST_F(Overlay, ReadOutIconAndProgressFollowThePlayerWhileOn) {
    player->load(colours);
    engine.runFrame();
    ASSERT_TRUE(player->play());
    engine.runFrames(30);
    EXPECT_EQ(readOut(), "");  // off: nothing follows
    root->isVideoLoad = true;
    // The player ran on while the overlay was off, so 60 frames, or 2 s, have passed by the
    // checks: 2 / 5 = 0.4 of the bar, and 0.4 * 600 = 240 of fill.
    engine.runFrames(30);
    EXPECT_EQ(readOut(), "00:02 / 00:05");
    EXPECT_EQ(icon(), "pause");
    EXPECT_NEAR(seek->Timeline->getComponent<Scrollbar>()->value(), 0.4f, 0.01f);
    EXPECT_NEAR(seek->Playbar->size().x, 240, 5);
    play->playVideo();
    // The icon follows the player's state frame by frame, so a frame is run before it is checked.
    engine.runFrame();
    EXPECT_EQ(player->state(), VideoState::Paused);
    EXPECT_EQ(icon(), "play");
}

// The thumb has no binding in this fixture, so setValue() only moves it and seekTime() has to be
// called by hand. The thumb's 0 to 1 maps onto the whole duration, both ends included.
TEST_F(Overlay, SeekBarSeeksTheWholeRangeOnlyWhenThePlayerTakesIt) {
    player->load(colours);
    engine.runFrame();
    ASSERT_TRUE(player->play());
    engine.runFrame();
    // A value other than 0, so that the check below shows that a seek the player takes clears it.
    root->stopTime = 4;
    seek->TimelineCtrl->getComponent<Scrollbar>()->setValue(1.0f);
    seek->seekTime();
    EXPECT_EQ(player->positionMs(), player->durationMs());
    EXPECT_EQ(root->stopTime, 0);
    seek->TimelineCtrl->getComponent<Scrollbar>()->setValue(0.0f);
    seek->seekTime();
    EXPECT_EQ(player->positionMs(), 0);
    // Standing at the duration is not yet the end: the seek back to 0 above was still taken from
    // there. The state turns to End once frames run.
    player->seek(player->durationMs());
    engine.runFrames(2);
    ASSERT_EQ(player->state(), VideoState::End);
    seek->TimelineCtrl->getComponent<Scrollbar>()->setValue(0.5f);
    seek->seekTime();  // not taken at the end
    EXPECT_EQ(player->state(), VideoState::End);
}

// At the end the button shows play, and play starts the video again from the beginning.
TEST_F(Overlay, AFinishedVideoIsReplayedFromTheBeginning) {
    player->load(colours);
    engine.runFrame();
    root->isVideoLoad = true;
    ASSERT_TRUE(player->play());
    engine.runFrame();
    // This leaves 100 ms to play, and ten frames are about 333 ms, so the end is reached by
    // playing.
    player->seek(player->durationMs() - 100);
    engine.runFrames(10);
    ASSERT_EQ(player->state(), VideoState::End);
    EXPECT_EQ(icon(), "play");
    play->playVideo();
    // Fifteen frames are 500 ms, so a position near 500 shows a start from 0 and not from where
    // the video ended.
    engine.runFrames(15);
    EXPECT_EQ(player->state(), VideoState::Playing);
    EXPECT_NEAR(player->positionMs(), 500, 100);
    EXPECT_EQ(icon(), "pause");
}

// The thumb the learner moves follows the player every frame, before and after a tap, and
// following it never seeks.
TEST_F(Overlay, TheSeekThumbFollowsThePlayerBetweenTaps) {
    Scrollbar& thumb = *seek->TimelineCtrl->getComponent<Scrollbar>();
    int seeks = 0;
    // A change of the thumb calls this, which counts it and passes it on to seekTime(). If
    // following the player moved the thumb in the same way as a tap does, the count would rise
    // with the frames.
    thumb.binding = {"VideoSeek.seekTime", nullptr, Ref<Component>(seek),
                     [&seeks](Component& t, Component&) {
                         ++seeks;
                         static_cast<VideoSeek&>(t).seekTime();
                     }};
    player->load(colours);
    engine.runFrame();
    root->isVideoLoad = true;
    ASSERT_TRUE(player->play());
    engine.runFrames(30);
    EXPECT_NEAR(thumb.value(), 0.2f, 0.02f);
    thumb.setValue(0.8f);  // the learner's tap
    EXPECT_EQ(seeks, 1);
    engine.runFrame();
    EXPECT_NEAR(thumb.value(), 0.8f, 0.02f);
    // The tap at 0.8 put the player at 4 s, and fifteen frames add 0.5 s: 4.5 / 5 = 0.9.
    engine.runFrames(15);
    EXPECT_NEAR(thumb.value(), 0.9f, 0.02f);
    EXPECT_EQ(thumb.value(), seek->Timeline->getComponent<Scrollbar>()->value());
    EXPECT_EQ(seeks, 1);
}

TEST_F(Overlay, ADroppedVideoIsReloadedOnceAndPausedWhenItPlays) {
    root->MyLink = colours;
    root->isVideoLoad = true;
    engine.runFrame();  // not ready: the reload starts
    EXPECT_TRUE(root->isRestart);
    EXPECT_EQ(player->loadedLocator(), colours);
    EXPECT_EQ(readOut(), "00:00 / 00:00");
    // Within these frames the reload routine sees the video play, pauses it and clears isRestart.
    engine.runFrames(6);
    EXPECT_FALSE(root->isRestart);
    EXPECT_EQ(player->state(), VideoState::Paused);

    // Switched off during a reload: the routine ends without pausing.
    player->unload();
    // isVideoLoad is still on, so a player that is not ready starts the reload again.
    engine.runFrame();
    EXPECT_TRUE(root->isRestart);
    root->isVideoLoad = false;
    engine.runFrames(6);
    EXPECT_FALSE(root->isRestart);
    EXPECT_NE(player->state(), VideoState::Paused);
}

TEST_F(Overlay, ShowUIAlwaysRefreshesTheMaskHideUIOnlyHides) {
    root->HideUI();
    EXPECT_FALSE(root->VideoPlayerRoot->shown());
    root->HideUI();
    // The second call finds the panel already shown and must refresh the mask all the same, which
    // the count of log lines below tells.
    root->ShowUI();
    root->ShowUI();
    EXPECT_TRUE(root->VideoPlayerRoot->shown());
    engine.runFrames(3);
    Vec2 min = root->MyMask->offsetMin();
    EXPECT_EQ(min.x, 0);
    // The refreshed mask keeps a tiny offset at its lower edge, not exactly 0.
    EXPECT_GE(min.y, 0.0001f);
    EXPECT_LE(min.y, 0.0009f);
    EXPECT_EQ(root->MyMask->offsetMax(), (Vec2{0, 0}));
    int lines = 0;
    // Two decimals hide the tiny offset, so the logged pair reads as zero, with a minus sign if
    // the values are just below it. Each match adds 1.
    for (auto& e : log.entries()) lines += e.text == "(0.00, 0.00)" || e.text == "(-0.00, -0.00)";
    EXPECT_EQ(lines, 2);  // one per ShowUI
}

// isChange marks a switch that is still pending. A player that is ready and playing does not end
// it; a position other than 0 does.
TEST_F(Overlay, IntroSwitchKeepsAskingUntilThePositionMoves) {
    school->video_b();
    EXPECT_TRUE(school->VideoUI->shown());
    EXPECT_EQ(player->loadedLocator(), "I002.mp4");
    EXPECT_TRUE(school->isChange);
    engine.runFrame();  // ready and playing, still at 0
    EXPECT_TRUE(school->isChange);
    engine.runFrame();
    EXPECT_FALSE(school->isChange);
    EXPECT_EQ(player->state(), VideoState::Playing);
    engine.runFrames(10);
    player->pause();
    engine.runFrames(3);
    EXPECT_FALSE(school->isChange);  // a pause brings no requests back
    EXPECT_EQ(player->state(), VideoState::Paused);
    school->video_b();  // the same button again starts it from the beginning
    engine.runFrames(2);
    EXPECT_EQ(player->state(), VideoState::Playing);
    // The first frame leaves the position at 0 and the second adds 1/30 s, which is 33 in whole
    // milliseconds. Resuming after the pause would give a larger number.
    EXPECT_EQ(player->positionMs(), 33);
}

}  // namespace
}  // namespace brisklet
