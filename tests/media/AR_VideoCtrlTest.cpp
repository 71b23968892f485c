// The lesson video screen's controller on a real video: its start, the published position and
// the sentence stop, the caption mode, play after the end, hiding the video area, and the
// full-screen layout in and out, in an ordinary scene and in the camera hint scene.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ARVideoFixture.h"
#include "app/SceneNames.h"
#include "platform/text/TextMeasure.h"

namespace brisklet {
namespace {

const std::string kCameraHint(scenes::kCameraHint);

struct VideoCtrlFixture : ::testing::Test {
    test::VideoScreenApp app;

    Scrollbar& listBar() { return *app.ctrl->LessonScrollbar->getComponent<Scrollbar>(); }
    Vec2 position(const Ref<ScreenObject>& o) { return o->anchoredPosition(); }
    Vec3 scale(const Ref<ScreenObject>& o) { return o->localScale(); }
};

TEST_F(VideoCtrlFixture, StartResetsTheSharedValuesAndKeepsTheScreenOn) {
    for (const std::string& scene : {std::string("lesson"), kCameraHint}) {
        test::VideoScreenApp screen;
        auto& shared = screen.shared();
        shared.videoTime = 3;
        shared.stopTime = 4;
        shared.substate = 2;
        shared.fullScreenSub = "kept";
        screen.start(scene);
        screen.ctrl->UIVideo->setLocalEulerAngles({0, 0, 90});  // as a scene may set it
        screen.ctrl->UIVideo->setLocalScale({0.5f, 0.5f, 1});
        screen.engine().runFrame();
        EXPECT_EQ(screen.engine().sleepTimeout(), SleepTimeout::NeverSleep);
        EXPECT_EQ(shared.videoTime, 0);
        EXPECT_EQ(shared.stopTime, 0);
        EXPECT_EQ(shared.substate, 1);
        EXPECT_EQ(shared.fullScreenSub, "kept");
        EXPECT_FALSE(screen.ctrl->isFullscreen);
        const bool hint = scene == kCameraHint;  // the hint scene keeps its own placement
        EXPECT_EQ(screen.ctrl->UIVideo->localEulerAngles(), (hint ? Vec3{0, 0, 90} : Vec3{}));
        EXPECT_EQ(screen.ctrl->UIVideo->localScale(), (hint ? Vec3{0.5f, 0.5f, 1} : Vec3{1, 1, 1}));
        ASSERT_EQ(screen.player->endListeners.size(), 1u);
        EXPECT_EQ(screen.player->endListeners[0].operation, "AR_VideoCtrl.OnEnd");
    }
}

TEST_F(VideoCtrlFixture, TheSentenceStopPausesOnceThePublishedPositionReachesIt) {
    app.start();
    app.loadVideo();
    ASSERT_TRUE(app.player->play());
    app.player->seek(12367);  // a frame of 1/30 s later the position reads 12400 ms
    app.shared().stopTime = 12.5f;
    app.engine().runFrame();
    EXPECT_FLOAT_EQ(app.shared().videoTime, 12.4f);
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    EXPECT_FLOAT_EQ(app.shared().stopTime, 12.5f);
    app.engine().runFrames(2);
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    app.engine().runFrame();
    EXPECT_FLOAT_EQ(app.shared().videoTime, 12.5f);
    EXPECT_EQ(app.player->state(), VideoState::Paused);
    EXPECT_EQ(app.shared().stopTime, 0);
    EXPECT_NEAR(app.ctrl->videoDuration, test::kLessonVideoMs / 1000.0f, 0.05f);
}

TEST_F(VideoCtrlFixture, PlayPauseAndSeekDisarmTheStopAndPlayRestartsAnEndedVideo) {
    app.start();
    app.loadVideo();
    app.shared().stopTime = 3;
    app.ctrl->playVideo();
    EXPECT_EQ(app.shared().stopTime, 0);
    EXPECT_EQ(app.player->state(), VideoState::Playing);

    app.shared().stopTime = 3;
    app.ctrl->TimelineCtrl->getComponent<Scrollbar>()->setValue(0.5f);
    app.ctrl->seekTime();
    EXPECT_EQ(app.shared().stopTime, 0);
    EXPECT_EQ(app.player->positionMs(), static_cast<int>(0.5f * app.player->durationMs()));
    app.engine().runFrame();  // the progress bar follows in the late frame
    EXPECT_NEAR(app.ctrl->Timeline->getComponent<Scrollbar>()->value(), 0.5f, 0.01f);

    app.shared().stopTime = 3;
    app.ctrl->pauseVideo();
    EXPECT_EQ(app.shared().stopTime, 0);
    EXPECT_EQ(app.player->state(), VideoState::Paused);

    app.ctrl->playVideo();
    app.player->seek(app.player->durationMs() - 10);
    app.engine().runFrame();
    ASSERT_EQ(app.player->state(), VideoState::End);
    EXPECT_TRUE(app.ctrl->m_bFinish);
    app.ctrl->playVideo();
    app.engine().runFrame();
    EXPECT_EQ(app.player->state(), VideoState::Playing);
    EXPECT_EQ(app.player->positionMs(), 33);  // one frame from the beginning
}

TEST_F(VideoCtrlFixture, TheCaptionModeCyclesAndEveryPressResetsTheListBar) {
    app.start();
    app.engine().runFrame();
    std::vector<std::int32_t> modes;
    for (int i = 0; i < 3; ++i) {
        app.ctrl->ccState();
        modes.push_back(app.shared().substate);
        EXPECT_EQ(listBar().value(), 0);
        app.engine().runFrame();  // 0.03 s later the list is at its top again
        EXPECT_EQ(listBar().value(), 1);
    }
    EXPECT_EQ(modes, (std::vector<std::int32_t>{2, 0, 1}));
    app.shared().substate = 5;
    app.ctrl->ccState();
    EXPECT_EQ(app.shared().substate, 5);
    EXPECT_EQ(listBar().value(), 0);
    EXPECT_EQ(app.ctrl->routineCount(), 1u);
}

TEST_F(VideoCtrlFixture, HidingTheVideoTwiceReturnsToTheStartingLayout) {
    app.start();
    app.engine().runFrame();
    AR_VideoCtrl& c = *app.ctrl;
    c.hideVideo();
    EXPECT_EQ(position(c.UIVideo), (Vec2{0, 840}));
    EXPECT_EQ(position(c.UICtrlRoot), (Vec2{-350, 630}));
    EXPECT_EQ(position(c.UILessonField), (Vec2{0, 540}));
    EXPECT_EQ(c.UILessonField->size(), (Vec2{700, 1170}));
    EXPECT_EQ(c.routineCount(), 1u);
    c.hideVideo();
    EXPECT_EQ(position(c.UIVideo), (Vec2{0, 430}));
    EXPECT_EQ(position(c.UICtrlRoot), (Vec2{-350, 220}));
    EXPECT_EQ(position(c.UILessonField), (Vec2{0, 130}));
    EXPECT_EQ(c.UILessonField->size(), (Vec2{700, 760}));
}

// Full screen fills the turned screen with the video; leaving it gives every object back its
// place, from the normal layout, from the hidden video area and with a scene's own scale.
TEST_F(VideoCtrlFixture, FullScreenFillsTheTurnedScreenAndLeavingItRestoresTheLayout) {
    struct Case {
        std::string scene;
        bool videoHidden;
        float videoScale;
    };
    for (const Case& k :
         {Case{"lesson", false, 1}, Case{"lesson", true, 1}, Case{kCameraHint, false, 0.9f}}) {
        SCOPED_TRACE(k.scene + (k.videoHidden ? ", video area hidden" : ""));
        test::VideoScreenApp screen;
        screen.start(k.scene);
        screen.engine().runFrame();
        AR_VideoCtrl& c = *screen.ctrl;
        c.UIVideo->setLocalScale({k.videoScale, k.videoScale, 1});
        if (k.videoHidden) c.hideVideo();
        const auto before = [&c] {
            std::vector<std::pair<Vec2, Vec2>> rects;
            for (const auto* o : {&c.UIVideo, &c.UICtrlRoot, &c.UILessonField, &c.UIHideButton})
                rects.emplace_back((*o)->anchoredPosition(), (*o)->size());
            return rects;
        };
        const auto normal = before();
        const Vec3 videoScale = scale(c.UIVideo);

        c.fullScreen();
        EXPECT_EQ(scale(c.UIHideButton), (Vec3{0.00001f, 0.00001f, 0.00001f}));
        EXPECT_EQ(position(c.UIVideo), (Vec2{0, 0}));
        // The screen's 1280 units high, and as wide as they become on the turned screen.
        EXPECT_NEAR(c.UIVideo->size().x, 1280 * 1920.0f / 1080.0f, 0.01f);
        EXPECT_EQ(c.UIVideo->size().y, 1280);
        EXPECT_EQ(scale(c.UIVideo), (Vec3{1, 1, 1}));
        // The controls twice as large, in a row on the video's upper edge and above it: the
        // row's centre (its pivot here) 80 units, half its doubled height, above that edge.
        EXPECT_EQ(position(c.UICtrlRoot), (Vec2{0, 1280 / 2 + 80}));
        EXPECT_EQ(scale(c.UICtrlRoot), (Vec3{2, 2, 2}));
        EXPECT_TRUE(c.isFullscreen);
        screen.engine().runFrame();
        EXPECT_EQ(screen.engine().orientation(), Orientation::LandscapeLeft);
        EXPECT_EQ(screen.engine().screenWidth(), 1920);

        c.fullScreen();
        EXPECT_EQ(before(), normal);
        EXPECT_EQ(scale(c.UIHideButton), (Vec3{1, 1, 1}));
        EXPECT_EQ(scale(c.UIVideo), videoScale);
        EXPECT_EQ(scale(c.UICtrlRoot), (Vec3{1, 1, 1}));
        EXPECT_FALSE(c.isFullscreen);
        screen.engine().runFrame();
        EXPECT_EQ(screen.engine().orientation(), Orientation::Portrait);

        c.hideVideo();  // the video area is at one of its two places again
        EXPECT_EQ(position(c.UIVideo),
                  (k.videoHidden ? AR_VideoCtrl::kVideoShown : AR_VideoCtrl::kVideoHidden).video);
        EXPECT_EQ(c.routineCount(), 1u);
    }
}

TEST_F(VideoCtrlFixture, TheFullScreenCaptionShowsOnlyWhatWasWrittenSinceTheLastFrame) {
    app.start();
    app.engine().runFrame();
    Text& label = *app.ctrl->fullScreenSubObj->getComponent<Text>();
    Image& background = *app.ctrl->fullScreenSubBGObj->getComponent<Image>();
    EXPECT_EQ(label.text, "");  // the normal layout shows no caption
    EXPECT_FALSE(background.enabled());

    app.ctrl->fullScreen();
    app.shared().fullScreenSub = "Hello\r\n你好";
    app.engine().runFrame();
    EXPECT_EQ(label.text, "Hello 你好");  // one line, a space where the languages meet
    EXPECT_TRUE(background.enabled());
    EXPECT_EQ(app.shared().fullScreenSub, "");
    app.engine().runFrame();  // nobody wrote one
    EXPECT_EQ(label.text, "");
    EXPECT_FALSE(background.enabled());
}

// A short caption keeps the largest font on a strip that hugs it; a longer one wraps to two
// lines first and then shrinks, never below 14 sp on the screen (a still longer one takes more
// lines instead); the strip's lower edge stays where the scene put it.
TEST_F(VideoCtrlFixture, TheFullScreenCaptionReadsAt14SpAndHugsItsText) {
    app.start("lesson", [](ScreenObject& screen, AR_VideoCtrl&) {
        screen.setLocalScale({0.9f, 0.9f, 1});  // shrunk, as the turned screen's is
    });
    app.engine().runFrame();
    app.ctrl->fullScreen();
    ScreenObject& strip = *app.ctrl->fullScreenSubBGObj;
    const Vec2 room = strip.size();
    const float bottom = strip.anchoredPosition().y - room.y / 2;
    Text& label = *app.ctrl->fullScreenSubObj->getComponent<Text>();
    const int smallest = 36;  // 32 pixels, 14 sp, at this scale
    std::string sentence = "Point the camera at the page of the book. ", two, many;
    for (int i = 0; i < 3; ++i) two += sentence;
    for (int i = 0; i < 12; ++i) many += sentence;
    struct Case {
        std::string caption;
        int maxLines;
    };
    for (const Case& c : {Case{"Hello\r\n你好", 1}, Case{two, 2}, Case{many, 99}}) {
        SCOPED_TRACE(c.caption.size());
        app.shared().fullScreenSub = c.caption;
        app.engine().runFrame();
        const Vec2 text = app.ctrl->fullScreenSubObj->size();
        const auto set =
            app.engine().require<TextMeasure>().measure(label.text, label.fontSize, text.x);
        if (!set) GTEST_SKIP() << "no fonts to measure with";
        EXPECT_GE(label.fontSize, smallest);
        EXPECT_LE(set->lines, c.maxLines);
        EXPECT_LE(set->height, text.y + 0.5f);
        EXPECT_LE(strip.size().x, room.x + 0.5f);
        EXPECT_NEAR(strip.anchoredPosition().y - strip.size().y / 2, bottom, 0.5f);
        if (c.maxLines == 1) {
            EXPECT_EQ(label.fontSize, AR_VideoCtrl::kCaptionFontSize);
            EXPECT_LT(strip.size().x, room.x / 2);
        }
        if (c.maxLines == 99) {
            EXPECT_EQ(label.fontSize, smallest);
            EXPECT_GT(set->lines, 2);
        }
    }
}

TEST_F(VideoCtrlFixture, WithoutAPlayerItSaysSoAndPublishesNothing) {
    app.start("lesson", [](ScreenObject&, AR_VideoCtrl& c) { c.scrMedia = nullptr; });
    app.shared().videoTime = 7;
    app.engine().runFrames(2);
    EXPECT_TRUE(app.log.contains("no video player is wired"));
    EXPECT_EQ(app.shared().videoTime, 0);
    app.ctrl->playVideo();
    app.ctrl->seekTime();
    EXPECT_EQ(app.ctrl->Timeline->getComponent<Scrollbar>()->value(), 0);
}

}  // namespace
}  // namespace brisklet
