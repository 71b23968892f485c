// The AR scene of an installed package, end to end: a package made by brisklet-pack from
// drawn pages, a 16 s video and a 10 s sound, installed under DataRoot; the whole app in
// process with every scene; headless scripts whose camera shows the pages (the real tracking
// service recognises them) and takes them away, while the learner presses the AR view's
// buttons.

#include <gtest/gtest.h>

#include "app/SceneNames.h"
#include "ar/AR_Camera_temp.h"
#include "front/CameraSteps.h"
#include "integration/ARPackage.h"
#include "integration/ShellApp.h"
#include "lesson/QuestionCtrl.h"

namespace brisklet::test {
namespace {

constexpr const char* kFolder = "book1";
constexpr const char* kVideoPage = "P0001v1";
constexpr const char* kAudioPage = "P0002r1";

// The package's installed files, packed once.
const fs::path& packedPackage() {
    static TempFolder work;
    static const ArPackage package = packArPackage(work.path(), kFolder, kVideoPage, kAudioPage);
    return package.installed;
}

struct ArScene : ::testing::Test {
    fs::path folder = freshFolder("ar-scene");
    ShellApp app{folder};

    ArScene() {
        fs::copy(packedPackage(), folder / "data" / kFolder, fs::copy_options::recursive);
        app.state().alpha_menu.ARName = kFolder;
        app.start(scenes::packageScene(kFolder));
        run("frames 6\n"    // the loader takes the pages up after 0.1 s
            "wait 2.3\n");  // and their initial-stop phase passes
    }
    ~ArScene() override { fs::remove_all(folder); }

    void run(const std::string& script) {
        std::istringstream in(script);
        ScriptRunner runner(app.engine());
        registerCameraSteps(runner, app.engine());
        EXPECT_EQ(runner.run(in, "ar.txt"), 0) << runner.error();
    }
    ScreenObject* find(const std::string& path) { return app.engine().find(path); }
    VideoPlayer& player() { return *find("ARVideoPlayer")->getComponent<VideoPlayer>(); }
    AudioSource& sound() { return *find("ARView/Players")->getComponent<AudioSource>(); }
    AR_Camera_temp& page(const std::string& path) {
        return *find(path + "/ARMovie")->getComponent<AR_Camera_temp>();
    }
    AR_Camera_temp& videoPage() { return page("VideoTargetRoot/" + std::string(kVideoPage)); }
    bool shown(const std::string& path) { return app.shown(path); }
};

TEST_F(ArScene, AVideoPageInViewPlaysAndResumesWhereItWasLeft) {
    EXPECT_EQ(videoPage().VideoName, "book1/P0001v1.mp4");
    EXPECT_TRUE(videoPage().initialStop);
    EXPECT_FALSE(shown("LessonUI"));
    EXPECT_TRUE(shown("ARView/MyButtom"));

    run("camera page P0001v1\nframes 20\n");
    EXPECT_EQ(player().loadedLocator(),
              "file://" + (folder / "data").string() + "/book1/P0001v1.mp4");
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_TRUE(shown("LessonUI"));  // the lesson bar, a copy at the top level
    EXPECT_TRUE(shown("ARView/VideoPlayerRoot"));
    EXPECT_FALSE(shown("ARView/AudioPlayerRoot"));
    EXPECT_FALSE(shown("ARView/MyButtom"));
    EXPECT_TRUE(shown("ARView/Lock"));

    player().pause();
    player().seek(12345);
    run("camera none\nframes 3\n");
    EXPECT_EQ(videoPage().MyTimeLine, 12345);
    EXPECT_EQ(player().state(), VideoState::NotReady);
    EXPECT_FALSE(find("LessonUI"));
    EXPECT_FALSE(shown("ARView/VideoPlayerRoot"));

    run("camera page P0001v1 tilted\nframes 20\n");
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_GE(player().positionMs(), 12345);
    EXPECT_LT(player().positionMs(), 12345 + 700);
}

TEST_F(ArScene, TheLockKeepsTheVideoOnScreenWithItsPicture) {
    run("camera page P0001v1\nframes 20\n"
        "press ARPlayerLock.SetLock\n"
        "camera none\nframes 5\n");
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_TRUE(shown("LessonUI"));
    EXPECT_TRUE(shown("ARView/VideoPlayerRoot/Movie"));
    EXPECT_EQ(find("ARView/VideoPlayerRoot/Movie")->getComponent<RawImage>()->texture,
              player().texture());
    EXPECT_EQ(find("ARView/Lock")->getComponent<Image>()->icon, "lock");

    run("camera page P0002r1\nframes 15\n");  // another page stays closed while locked
    EXPECT_FALSE(sound().isPlaying());

    run("press ARPlayerLock.SetLock\nframes 15\n");
    EXPECT_EQ(player().state(), VideoState::NotReady);  // the video page was left
    EXPECT_TRUE(sound().isPlaying());
    EXPECT_TRUE(shown("ARView/AudioPlayerRoot"));
    EXPECT_FALSE(shown("ARView/AudioPlayerRoot/Movie"));
    EXPECT_NEAR(sound().clip()->length(), 10, 0.1);
    EXPECT_FALSE(app.state().ARViewUI.UIARPlayerLock);
}

TEST_F(ArScene, TheLessonPanelCoversTheViewAndKeepsTheSoundGoing) {
    run("camera page P0002r1\nframes 15\n"
        "press ARViewUI.callLesson\n"
        "camera none\nframes 5\n");
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson")->anchoredPosition(), (Vec2{1280, -560}));
    EXPECT_FALSE(shown("ARCamera"));
    EXPECT_TRUE(sound().isPlaying());  // a covered view does not close the page

    run("tap ARView/BackAR\nframes 2\n");
    EXPECT_TRUE(shown("ARCamera"));
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson")->anchoredPosition(), (Vec2{0, 0}));
    EXPECT_FALSE(sound().isPlaying());  // uncovered, the page out of view closes
    EXPECT_FALSE(find("LessonUI"));
}

TEST_F(ArScene, AQuestionIsAnsweredRetriedAndFinished) {
    run("camera page P0001v1\nframes 20\n"
        "tap LessonUI/Question\n");
    ASSERT_TRUE(shown("Question"));
    EXPECT_FALSE(shown("ARCamera"));
    const std::string a = "Question/Panel/QuestionOneAnsA/", b = "Question/Panel/QuestionOneAnsB/";
    run("tap " + a + "Option0\ntap " + b + "Option0\npress QuestionCtrl.SendAns\n");
    EXPECT_TRUE(shown("Question/Panel/Retry"));  // B's right answer is its second option
    EXPECT_TRUE(shown("Question/Panel/AnsHint"));
    EXPECT_TRUE(find(b + "Option0/Mark")->getComponent<Image>()->enabled());
    run("press QuestionCtrl.retryQues\ntap " + a + "Option0\ntap " + b +
        "Option1\npress QuestionCtrl.SendAns\n");
    EXPECT_TRUE(shown("Question/Panel/Finish"));
    EXPECT_FALSE(shown("Question/Panel/Retry"));

    run("tap Question/Panel/Finish\nframes 1\n");
    EXPECT_FALSE(find("Question"));
    EXPECT_TRUE(shown("ARCamera"));
    EXPECT_FALSE(app.state().ARViewUI.UIAniLock);
}

TEST_F(ArScene, ReturnGoesBackToTheTopMenu) {
    run("press alpha_menu.btn_return\nframes 1\n");
    EXPECT_EQ(app.engine().sceneName(), scenes::kTopMenu);
}

}  // namespace
}  // namespace brisklet::test
