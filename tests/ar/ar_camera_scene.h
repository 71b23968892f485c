#pragma once
// A small AR view for the controller and overlay tests: the shared video player, the video and
// audio overlays, the overlay camera, the AR camera object, the lesson panel template and the
// media surface template, wired as the AR scene wires them. Targets are copies of the surface
// template under plain target objects, handed over with DoSet as the dataset loader does; a
// test moves a page in and out of view through its surface's renderer enabled flag.
//
// DataRoot is a fresh folder with the package "pkg": P0001.mp4 (16 s), P0002.mp4 (5 s) and
// P0003r1.mp3 (10 s), made from real media files.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestServices.h"
#include "app/AppState.h"
#include "app/Config.h"
#include "ar/ARViewCamera.h"
#include "ar/AR_Camera_temp.h"
#include "ar/ar_camera_media.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/Fetch.h"

namespace brisklet::test {

inline constexpr const char* kPackage = "pkg";

struct ArCameraScene : ::testing::Test {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    TempFolder dataRoot;
    VideoPlayer* player = nullptr;
    VideoRoot* video = nullptr;
    AudioRoot* audio = nullptr;
    ARViewCamera* view = nullptr;
    ScreenObject* arCamera = nullptr;
    ScreenObject* lessonTemplate = nullptr;
    ScreenObject* movieTemplate = nullptr;
    Text* debugText = nullptr;

    ArCameraScene() {
        auto package = dataRoot.path() / kPackage;
        std::filesystem::create_directories(package);
        std::filesystem::copy_file(longVideo(), package / "P0001.mp4");
        std::filesystem::copy_file(testMediaDir() / "colours.mp4", package / "P0002.mp4");
        std::filesystem::copy_file(longSound(), package / "P0003r1.mp3");
        Config config = Config::defaults();
        config.roots.dataRoot = dataRoot.path().string();
        addAppServices(engine, log, std::move(config)).state.alpha_menu.ARName = kPackage;
        engine.addService(std::make_shared<VideoService>(log, testMediaDir().string()));
        engine.addService(std::make_shared<AudioService>(std::make_unique<SilentAudioOutput>()));
        engine.registerScene("ar", [this](Engine& e, const std::string&) { build(e); });
        engine.startWithScene("ar");
        engine.runFrame();
    }

    void build(Engine& e) {
        auto canvas = ScreenObject::createUI("Canvas", {1080, 1920});
        canvas->addComponent<Canvas>();
        auto debug = canvas->addChild(ScreenObject::createUI("Debug", {1080, 400}));
        debugText = debug->addComponent<Text>();
        player = canvas->addChild(ScreenObject::create("Player"))->addComponent<VideoPlayer>();

        auto videoPanel = canvas->addChild(ScreenObject::createUI("VideoPlayerRoot", {800, 200}));
        video = canvas->addComponent<VideoRoot>();
        video->scrMedia = player;
        video->VideoPlayerRoot = videoPanel.get();
        video->MyTime =
            videoPanel->addChild(ScreenObject::createUI("Time", {300, 60}))->addComponent<Text>();
        videoPanel->hide();

        auto audioPanel = canvas->addChild(ScreenObject::createUI("AudioPlayerRoot", {800, 200}));
        audio = canvas->addComponent<AudioRoot>();
        audio->source = canvas->addComponent<AudioSource>();
        audio->AudioPlayerRoot = audioPanel.get();
        audioPanel->hide();

        auto viewObject = canvas->addChild(ScreenObject::createUI("ARViewCamera", {1080, 1920}));
        viewObject->addComponent<Image>();
        view = viewObject->addComponent<ARViewCamera>();
        view->MyButtom = canvas->addChild(ScreenObject::createUI("MyButtom", {200, 80})).get();
        view->MyVideo = video;
        view->MyAudio = audio;

        arCamera = canvas->addChild(ScreenObject::create("ARCamera")).get();
        auto templates = canvas->addChild(ScreenObject::create("Templates"));
        templates->hide();
        lessonTemplate = templates->addChild(ScreenObject::createUI("LessonUI", {400, 100})).get();
        auto movie = templates->addChild(ScreenObject::create("ARMovie"));
        movie->addComponent<Renderer>();
        movie->addComponent<AudioSource>();
        auto* ctrl = movie->addComponent<AR_Camera_temp>();
        ctrl->scrMedia = player;
        ctrl->FakeLessonUIRoot = lessonTemplate;
        ctrl->ARCamera = arCamera;
        ctrl->MyARview = view;
        ctrl->MyAudio = audio;
        ctrl->MyVideo = video;
        ctrl->AudioHint = std::make_shared<Texture>(4, 4, "audio-hint");
        movieTemplate = movie.get();
        e.addRoot(canvas);
        e.require<AppState>().DebugMsgUI.MyMsg = debugText;
    }

    // A target object with a media surface, handed over as the dataset loader does. Its page
    // starts out of view.
    AR_Camera_temp* addTarget(const std::string& name, bool video = true) {
        ScreenObject* target = engine.addRoot(ScreenObject::create(name));
        ScreenObject* surface = engine.instantiate(*movieTemplate, {0, 0, 0}, {0, 0, 0}, target);
        surface->getComponent<Renderer>()->setEnabled(false);
        auto* ctrl = surface->getComponent<AR_Camera_temp>();
        ctrl->DoSet(name, video);
        return ctrl;
    }
    // Runs until the controller is set up and its initial-stop phase is over.
    void settle(AR_Camera_temp* ctrl) {
        for (int i = 0; i < 200 && !(ctrl->isSet && (ctrl->initialStop || !ctrl->isVideo)); ++i)
            engine.runFrame();
    }
    static void setInView(AR_Camera_temp* ctrl, bool inView) {
        ctrl->getComponent<Renderer>()->setEnabled(inView);
    }
    // Runs frames until the predicate holds (at most `limit`); false if it never did.
    template <class Pred>
    bool runUntil(Pred pred, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            engine.runFrame();
        }
        return pred();
    }
    std::string locatorOf(const std::string& target) const {
        return "file://" + dataRoot.path().string() + "/" + kPackage + "/" + target + ".mp4";
    }
    int lessonCopies() const {
        int n = 0;
        for (auto& r : engine.roots())
            if (r->name() == "LessonUI" && r->alive()) ++n;
        return n;
    }
};

}  // namespace brisklet::test
