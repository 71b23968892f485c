#pragma once
// Shared pieces of the lesson video screen tests: the app on the fixed clock over temporary
// storage roots, a 20 s lesson video made with ffmpeg once per test executable, and a small
// screen with the objects AR_VideoCtrl moves, in a scene of a chosen name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/AppState.h"
#include "front/App.h"
#include "media/AR_VideoCtrl.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/video/TestMedia.h"

namespace brisklet::test {

namespace fs = std::filesystem;

inline constexpr int kLessonVideoMs = 20000;

// A 20 s grey H.264 video, 32x32 at 10 frames a second.
inline const fs::path& lessonVideo() {
    static const TempFolder folder;
    static const fs::path video = [] {
        fs::path out = folder.path() / "lesson.mp4";
        const int status =
            runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                        "lavfi", "-i", "color=c=gray:s=32x32:r=10:d=20", "-c:v", "libx264",
                        "-pix_fmt", "yuv420p", "-g", "10", out.string()});
        if (status != 0) throw std::runtime_error("ffmpeg could not make the lesson video");
        return out;
    }();
    return video;
}

inline Config configUnder(const fs::path& root) {
    Config c = Config::defaults();
    c.roots = {(root / "data").string(), (root / "assets").string(), (root / "app").string()};
    return c;
}

inline ScreenObject* child(ScreenObject& parent, const std::string& name, Vec2 position,
                           Vec2 size) {
    auto o = parent.addChild(ScreenObject::createUI(name, size));
    o->setAnchoredPosition(position);
    return o.get();
}

struct VideoScreenApp {
    using Extra = std::function<void(ScreenObject& screen, AR_VideoCtrl& ctrl)>;

    TempFolder folder;
    Log log{Log::Echo::Silent};
    App app{configUnder(folder.path()), App::Front::Headless, log};
    AR_VideoCtrl* ctrl = nullptr;
    VideoPlayer* player = nullptr;

    Engine& engine() { return app.engine(); }
    auto& shared() { return engine().require<AppState>().AR_VideoCtrl; }

    // Starts in a scene named `scene` holding "Canvas/Screen" with AR_VideoCtrl, its player on
    // UIVideo and every object it moves, in the normal layout with the video shown; `extra`
    // adds more before the scene goes live.
    void start(const std::string& scene = "lesson", Extra extra = {}) {
        engine().registerScene(scene, [this, extra](Engine& e, const std::string&) {
            auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
            canvas->addComponent<Canvas>();
            ScreenObject* screen = child(*canvas, "Screen", {0, 0}, {720, 1280});
            ctrl = screen->addComponent<AR_VideoCtrl>();
            const auto& shown = AR_VideoCtrl::kVideoShown;
            ctrl->UILessonField = child(*screen, "UILessonField", shown.list, shown.listSize);
            ScreenObject* bar = child(*ctrl->UILessonField, "LessonScrollbar", {0, 0}, {18, 700});
            bar->addComponent<Scrollbar>();
            ctrl->LessonScrollbar = bar;
            ctrl->UIVideo = child(*screen, "UIVideo", shown.video, {720, 440});
            player = ctrl->UIVideo->addComponent<VideoPlayer>();
            ctrl->scrMedia = player;
            ctrl->fullScreenSubBGObj = child(*screen, "SubtitleBG", {0, -560}, {1800, 130});
            ctrl->fullScreenSubBGObj->addComponent<Image>();
            ctrl->fullScreenSubObj =
                child(*ctrl->fullScreenSubBGObj, "Subtitle", {0, 0}, {1700, 120});
            ctrl->fullScreenSubObj->addComponent<Text>()->text = "left from the scene";
            ctrl->UICtrlRoot = child(*screen, "UICtrlRoot", shown.controls, {700, 80});
            ctrl->Timeline = child(*ctrl->UICtrlRoot, "Timeline", {0, 0}, {300, 14});
            ctrl->Timeline->addComponent<Scrollbar>();
            ctrl->TimelineCtrl = child(*ctrl->UICtrlRoot, "TimelineCtrl", {0, 0}, {300, 50});
            ctrl->TimelineCtrl->addComponent<Scrollbar>();
            ctrl->UIHideButton = child(*ctrl->UICtrlRoot, "UIHideButton", {310, 0}, {60, 56});
            if (extra) extra(*screen, *ctrl);
            e.addRoot(canvas);
        });
        engine().startWithScene(scene);
    }

    // Loads the lesson video into the player and runs until it is ready.
    void loadVideo() {
        player->load("file://" + lessonVideo().string());
        engine().runFrame();
        ASSERT_EQ(player->state(), VideoState::Ready);
    }
    // Puts the paused video at `ms` and runs the frame that publishes it.
    void showPosition(int ms) {
        if (player->state() != VideoState::Paused) {
            ASSERT_TRUE(player->play());
            player->pause();
        }
        player->seek(ms);
        engine().runFrame();
    }
};

}  // namespace brisklet::test
