// The help screen: shown by itself on the first start, the flag file written a second later,
// and its buttons.

#include <gtest/gtest.h>

#include <fstream>

#include "ShellTestSupport.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/video/DesktopVideoServer.h"
#include "shell/HelpCtrl.h"

namespace brisklet::test {
namespace {

// Runs the help component in a small scene of its own, built from just the objects it needs, with
// its video player and a real storage folder. The scene is registered under a name so that it can
// be loaded again, which stands for a later start: the flag file on disk decides whether the help
// opens by itself. The help pointer is set by the scene's builder, so it is valid once the scene
// has started and changes with each reload.
struct HelpFixture : ShellFixture {
    HelpCtrl* help = nullptr;

    HelpFixture() {
        addVideoServer(engine, std::make_shared<DesktopVideoServer>(log, config->roots.assetRoot));
        engine.registerScene("help", [this](Engine& e, const std::string&) {
            auto root = ScreenObject::createUI("Help", {1080, 1920});
            help = root->addComponent<HelpCtrl>();
            auto helpRoot = root->addChild(ScreenObject::createUI("HelpRoot", {100, 100}));
            helpRoot->hide();
            auto videoRoot = helpRoot->addChild(ScreenObject::createUI("VideoRoot", {100, 100}));
            videoRoot->hide();
            help->HelpRoot = helpRoot.get();
            help->VideoRoot = videoRoot.get();
            help->scrMedia = videoRoot->addComponent<VideoPlayer>();
            help->VideoName = "help.mp4";
            e.addRoot(root);
        });
    }
    std::string flag() const { return config->roots.dataRoot + "/help.txt"; }
    bool helpShown() { return engine.find("Help/HelpRoot")->shown(); }
    void startHelp() {
        engine.startWithScene("help");
        engine.runFrame();
    }
    void reloadHelp() {
        engine.loadScene("help");
        engine.runFrames(2);
    }
};

TEST_F(HelpFixture, FirstStartShowsTheHelpAndWritesTheFlagOneSecondLater) {
    startHelp();
    const double shownAt = engine.time();
    EXPECT_TRUE(helpShown());
    // The clock runs until the flag file appears, for 60 steps at most, so a flag that never comes
    // ends the wait.
    const double writtenAt = timeWhile([&] { return !storage->fileExists(flag()); }, 60);
    // The write can only fall on a frame, so it may come up to one frame, 1/30 s, away from the
    // full second.
    EXPECT_NEAR(writtenAt - shownAt, 1.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(storage->readFile(flag()).valueOr(""), std::string("\x20\x0a"));

    reloadHelp();  // a later start: nothing shows by itself
    EXPECT_FALSE(helpShown());
    engine.runFrames(40);
    EXPECT_FALSE(helpShown());

    // Without the flag the next load counts as a first start again.
    ASSERT_TRUE(storage->deleteFile(flag()).ok());
    reloadHelp();
    EXPECT_TRUE(helpShown());
}

TEST_F(HelpFixture, LeavingWithinTheSecondWritesNoFlag) {
    startHelp();
    // 15 frames are half a second. The 40 after the change of scene go well past the full second,
    // so a write that outlived its scene would be seen.
    engine.runFrames(15);
    engine.loadScene(std::string(scenes::kMenuV1a));
    engine.runFrames(40);
    EXPECT_FALSE(storage->fileExists(flag()));
}

TEST_F(HelpFixture, AFlagThatCannotBeWrittenIsOnlyLogged) {
    std::ofstream(config->roots.dataRoot + "/blocker") << "x";
    // The flag's path now leads through a plain file, so it cannot be created.
    config->roots.dataRoot += "/blocker";  // a file where the folder should be
    startHelp();
    engine.runFrames(40);
    EXPECT_TRUE(helpShown());
    EXPECT_TRUE(logHolds("Help flag not written"));
}

TEST_F(HelpFixture, ButtonsOpenAndCloseTheScreensVideoAndHomePage) {
    startHelp();
    help->CloseUI();
    EXPECT_FALSE(helpShown());
    help->OpenUI();
    EXPECT_TRUE(helpShown());

    help->OpenVideo();
    EXPECT_TRUE(help->VideoRoot->shown());
    EXPECT_EQ(help->scrMedia->loadedLocator(), "help.mp4");
    EXPECT_EQ(help->scrMedia->state(), VideoState::NotReady);  // OpenVideo never plays
    engine.runFrames(3);  // no such video here: the player reports an error
    help->PlayVideo();
    help->PauseVideo();
    EXPECT_NE(help->scrMedia->state(), VideoState::Playing);
    help->CloseVideo();
    EXPECT_FALSE(help->VideoRoot->shown());
    // Closing hides the video's panel and also puts the player back to the state it had before
    // anything was ready.
    EXPECT_EQ(help->scrMedia->state(), VideoState::NotReady);

    help->GoWeb();
    EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://maker.example/"});
}

}  // namespace
}  // namespace brisklet::test
