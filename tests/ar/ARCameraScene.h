#pragma once
// The AR scene's view for the controller and overlay tests, built by the scene's own builder: the
// shared video player, the video and audio overlays, the overlay camera, the AR camera object, the
// lesson panel template and the media surface template. Targets are copies of the surface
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
#include "ar/ARCameraMedia.h"
#include "ar/ARViewCamera.h"
#include "ar/AR_Camera_temp.h"
#include "platform/audio/DesktopAudioServer.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/Fetch.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/video/DesktopVideoServer.h"
#include "scenes/ARScene.h"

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
        addVideoServer(engine, std::make_shared<DesktopVideoServer>(log, testMediaDir().string()));
        addAudioServer(engine, std::make_shared<DesktopAudioServer>(
                                   log, std::make_unique<SilentAudioOutput>()));
        engine.registerScene("ar", [this](Engine& e, const std::string&) { build(e); });
        engine.startWithScene("ar");
        engine.runFrame();
    }

    // The AR scene's own view, with a debug line over it.
    void build(Engine& e) {
        ARViewPieces pieces = buildARView(e, ARSceneContent{}, kPackage);
        player = pieces.ar.player;
        video = pieces.ar.video;
        audio = pieces.ar.audio;
        view = pieces.ar.view;
        arCamera = pieces.ar.arCamera;
        lessonTemplate = pieces.lessonBar;
        movieTemplate = pieces.movie;
        e.addRoot(pieces.templates);
        ScreenObject* canvas = e.addRoot(pieces.view);
        auto debug = canvas->addChild(ScreenObject::createUI("Debug", {1080, 400}));
        debugText = debug->addComponent<Text>();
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
