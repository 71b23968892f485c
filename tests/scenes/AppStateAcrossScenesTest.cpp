// The app state across scene changes, with the whole app headless: nothing written at app start,
// the login emptied by each title start while the lock and the package stay, the package named
// before its scene builds, the screen that never dims again, and the frame rate that only the
// title sets.

#include <gtest/gtest.h>

#include "app/SceneNames.h"
#include "ar/DynamicDataSetLoader.h"
#include "integration/ShellApp.h"
#include "shell/alpha_menu.h"

namespace brisklet::test {
namespace {

struct AppStateAcrossScenes : ::testing::Test {
    fs::path folder = freshFolder("app-state");
    ShellApp app{folder};
    ~AppStateAcrossScenes() override { fs::remove_all(folder); }

    template <class T>
    T* component() {
        T* found = nullptr;
        app.engine().forEachObject([&](ScreenObject& o) {
            if (!found) found = o.getComponent<T>();
        });
        return found;
    }
    std::string dataRoot() const { return (folder / "data").string(); }
};

// Before the first frame nothing has written the state: texts are absent (null, not ""), flags
// false, numbers 0. The title's start then writes the login texts as empty ones.
TEST_F(AppStateAcrossScenes, NothingIsWrittenAtAppStartUntilTheTitleEmptiesTheLogin) {
    app.start();
    const nlohmann::json atStart = app.dump()["appState"];
    for (const char* text :
         {"LoginUI.userId", "LoginUI.theToken", "alpha_menu.ARName", "AR_VideoCtrl.fullScreenSub"})
        EXPECT_TRUE(atStart[text].is_null()) << text;
    for (const char* flag :
         {"ARViewUI.UIAniLock", "ARViewUI.UIARPlayerLock", "DynamicDataSetLoader.isLoad"})
        EXPECT_EQ(atStart[flag], false) << flag;
    for (const char* number :
         {"AR_VideoCtrl.videoTime", "AR_VideoCtrl.stopTime", "AR_VideoCtrl.substate"})
        EXPECT_EQ(atStart[number], 0) << number;
    ASSERT_TRUE(app.run("frames 1"));
    const nlohmann::json started = app.dump()["appState"];
    EXPECT_EQ(started["LoginUI.userId"], "");
    EXPECT_EQ(started["LoginUI.theToken"], "");
    EXPECT_TRUE(started["alpha_menu.ARName"].is_null());
}

// A learner who logged in and out is back at an empty login, but the player lock and the package
// name keep their values; the frame rate, changed meanwhile, is the title's 30 again and nothing
// but the title sets it.
TEST_F(AppStateAcrossScenes, EachTitleStartEmptiesTheLoginWhileTheLockAndThePackageStay) {
    app.start();
    ASSERT_TRUE(app.run("frames 1\ntype Canvas/Login/Account anna"));
    EXPECT_EQ(app.state().LoginUI.userId, "anna");
    AppState& state = app.state();
    state.LoginUI.theToken = "token-1";  // as a successful login leaves it
    state.ARViewUI.UIARPlayerLock = true;
    state.alpha_menu.ARName = "B1";
    app.engine().setTargetFrameRate(60);
    ASSERT_TRUE(app.run("tap Canvas/ContinueBtn\nwait 5.1\nframes 1"));
    ASSERT_EQ(app.engine().sceneName(), scenes::kTopMenu);
    EXPECT_EQ(app.engine().targetFrameRate(), 60) << "only the title sets the frame rate";
    ASSERT_TRUE(app.run("press alpha_menu.btn_logout\nframes 1"));
    ASSERT_EQ(app.engine().sceneName(), scenes::kTitle);
    EXPECT_EQ(state.LoginUI.userId, "");
    EXPECT_EQ(state.LoginUI.theToken, "");
    EXPECT_TRUE(state.ARViewUI.UIARPlayerLock);
    EXPECT_EQ(state.alpha_menu.ARName, "B1");
    EXPECT_EQ(app.engine().targetFrameRate(), 30);
}

// Package A's AR scene, back to the menu, then B's: the name is B's before B's scene is built, and
// B's scene looks for B's dataset.
TEST_F(AppStateAcrossScenes, ASecondPackageIsNamedBeforeItsSceneBuildsAndGivesItsDatasetPath) {
    app.start(std::string(scenes::kTopMenu));
    ASSERT_TRUE(app.run("frames 1"));
    for (const std::string package : {"A", "B"}) {
        SCOPED_TRACE(package);
        alpha_menu* menu = component<alpha_menu>();
        ASSERT_TRUE(menu);
        menu->btn_lesson(package);
        EXPECT_EQ(app.state().alpha_menu.ARName, package);
        EXPECT_EQ(app.engine().sceneName(), scenes::kTopMenu);
        ASSERT_TRUE(app.run("frames 1\nwait 0.2"));  // the loader starts 0.1 s after the scene
        EXPECT_EQ(app.engine().sceneName(), scenes::packageScene(package));
        DynamicDataSetLoader* loader = component<DynamicDataSetLoader>();
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->externalPath, dataRoot() + "/" + package + "/" + package + ".xml");
        ASSERT_TRUE(app.run("press alpha_menu.btn_return\nframes 1"));
        EXPECT_EQ(app.engine().sceneName(), scenes::kTopMenu);
    }
}

// An absent package name joins as nothing: an AR scene opened with none named looks for the
// dataset right under the data root.
TEST_F(AppStateAcrossScenes, AnARSceneOpenedWithNoPackageNamedLooksUnderTheBareDataRoot) {
    app.start(scenes::packageScene("A"));
    ASSERT_TRUE(app.run("wait 0.2"));
    DynamicDataSetLoader* loader = component<DynamicDataSetLoader>();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->externalPath, dataRoot() + "//.xml");
    EXPECT_FALSE(app.state().alpha_menu.ARName);
}

// Once a lesson video screen has started, the screen never dims again, whatever scene follows.
TEST_F(AppStateAcrossScenes, TheScreenNeverDimsAgainAfterALessonVideoScreen) {
    app.start(std::string(scenes::kTopMenu));
    ASSERT_TRUE(app.run("frames 1"));
    EXPECT_FALSE(app.dump()["screen"]["neverSleep"]);
    ASSERT_TRUE(app.run("press alpha_menu.btn_camerahint\nframes 2"));
    ASSERT_EQ(app.engine().sceneName(), scenes::kCameraHint);
    EXPECT_TRUE(app.dump()["screen"]["neverSleep"]);
    for (const char* leave :
         {"press alpha_menu.btn_return\nframes 2", "press alpha_menu.btn_logout\nframes 2"}) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(app.run(leave));
        EXPECT_NE(app.engine().sceneName(), scenes::kCameraHint);
        EXPECT_TRUE(app.dump()["screen"]["neverSleep"]);
    }
}

}  // namespace
}  // namespace brisklet::test
