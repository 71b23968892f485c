#include "scenes/LessonScenes.h"

#include "app/Config.h"
#include "app/SceneNames.h"
#include "content/CameraHintContent.h"
#include "lesson/videoInfo.h"
#include "media/AR_VideoCtrl.h"
#include "platform/video/VideoPlayer.h"
#include "scenes/LessonVideoScreen.h"
#include "scenes/UiKit.h"
#include "shell/alpha_menu.h"

namespace brisklet {

namespace {

// Starts the hint video once the screen has started, so that the screen's start (which pauses
// a playing player) comes first.
class CameraHintVideo : public ComponentOf<CameraHintVideo> {
public:
    static constexpr std::string_view kTypeName = "CameraHintVideo";

    Ref<VideoPlayer> scrMedia;
    std::string video;

    void onStart() override {
        if (!scrMedia) return;
        scrMedia->load(video);
        scrMedia->play();
    }
    void fields(Fields& f) override {
        f.ref("scrMedia", scrMedia);
        f.value("video", video);
    }
};

constexpr float kHintVideoScale = 0.9f;  // inset in its area; the screen's start leaves it so

void buildCameraHintScene(Engine& engine, const std::string&) {
    const CameraHintContent content =
        readCameraHintContent(engine.log(), Config::of(engine).roots.assetRoot);
    auto canvas = ui::canvas("Canvas");
    auto* menu = canvas->addComponent<alpha_menu>();
    LessonVideoScreen screen = buildLessonVideoScreen(*canvas, content.lessonFile);
    screen.controller->UIVideo->setLocalScale({kHintVideoScale, kHintVideoScale, 1});
    auto* hint = screen.root->addComponent<CameraHintVideo>();
    hint->scrMedia = screen.player;
    hint->video = content.video;

    ScreenObject* back = ui::button(*screen.root, "Back", "Back", {12, -12}, {110, 56},
                                    bindOp(menu, "alpha_menu.btn_return", &alpha_menu::btn_return));
    back->find("Text")->getComponent<Text>()->fontSize = ui::style::kSmallSize;
    back->setAnchors({0, 1}, {0, 1});
    back->setPivot({0, 1});
    engine.addRoot(canvas);
}

}  // namespace

void registerLessonScenes(Engine& engine) {
    engine.registerScene(std::string(scenes::kCameraHint), buildCameraHintScene);
}

}  // namespace brisklet
