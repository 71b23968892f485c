// The AR scene of an installed package, end to end: a package made by brisklet-pack from
// drawn pages, a 16 s video and a 10 s sound, installed under DataRoot; the whole app in
// process with every scene; headless scripts whose camera shows the pages (the real tracking
// service recognises them) and takes them away, while the learner presses the AR view's
// buttons.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/SceneNames.h"
#include "ar/ARViewUI.h"
#include "ar/AR_Camera_temp.h"
#include "content/ARSceneContent.h"
#include "front/CameraSteps.h"
#include "front/TrackedArView.h"
#include "integration/ARPackage.h"
#include "integration/LessonScreenLayout.h"
#include "integration/ShellApp.h"
#include "lesson/AR_SubCtrl.h"
#include "lesson/QuestionCtrl.h"
#include "media/AR_VideoCtrl.h"
#include "platform/render/ArPixels.h"
#include "platform/text/TextMeasure.h"
#include "scenes/UiKit.h"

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

// A lesson file of one sentence, spoken from 0.1 s to 9 s.
std::string lessonWith(const std::string& sentence) {
    return R"({"Id": "l", "Modules": [{"Sentences": [{"Id": 1, "TextEn": ")" + sentence +
           R"(", "TextCht": "", "MtcBegin": 100, "MtcEnd": 9000}]}]})";
}

// The book's content when a test gives none: a lesson of the book's for every page.
void writeBookLesson(const fs::path& assets) {
    writeText(assets / "ar" / (std::string(kFolder) + ".json"),
              R"({"lessonFile": "lessons/book.json"})");
    writeText(assets / "lessons" / "book.json", lessonWith("The book."));
}

struct ArScene : ::testing::Test {
    fs::path folder = freshFolder("ar-scene");
    ShellApp app{folder};

    // `prepare` writes content under the asset root before the scene starts.
    // `opening` runs as the scene starts: by default until the loader has taken the pages up
    // (after 0.1 s) and their initial-stop phase has passed.
    explicit ArScene(const std::function<void(const fs::path& assets)>& prepare = {},
                     const std::string& opening = "frames 6\nwait 2.3\n") {
        (prepare ? prepare : writeBookLesson)(folder / "assets");
        fs::copy(packedPackage(), folder / "data" / kFolder, fs::copy_options::recursive);
        app.state().alpha_menu.ARName = kFolder;
        app.start(scenes::packageScene(kFolder));
        run(opening);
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
    EXPECT_TRUE(shown("ARView/MyButtom/ScanFrame"));  // the guidance until a page is found
    EXPECT_EQ(find("ARView/MyButtom/Hint/Text")->getComponent<Text>()->text,
              "Point the camera at a page of your book");

    run("camera page P0001v1\nframes 20\n");
    EXPECT_EQ(player().loadedLocator(),
              "file://" + (folder / "data").string() + "/book1/P0001v1.mp4");
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_TRUE(shown("LessonUI"));  // the lesson bar, a copy at the top level
    EXPECT_TRUE(shown("ARView/VideoPlayerRoot"));
    EXPECT_FALSE(shown("ARView/AudioPlayerRoot"));
    EXPECT_FALSE(shown("ARView/MyButtom/ScanFrame"));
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

// What the AR view draws of a page, frame by frame: nothing until its video shows its first
// frame (the camera picture shows through), then that video's own picture. `frames` frames
// are run; the result says whether the page was drawn at all.
bool drawnOnlyWithItsOwnVideo(ArScene& s, int frames) {
    bool drawn = false;
    for (int i = 0; i < frames; ++i) {
        s.app.engine().runFrame();
        const ArView view = trackedArView(s.app.engine());
        for (const ArPage& page : view.pages)
            for (const Renderer* surface : page.surfaces) {
                EXPECT_NE(s.player().state(), VideoState::NotReady) << "frame " << i;
                EXPECT_EQ(surface->mainTexture, s.player().texture()) << "frame " << i;
                drawn = true;
            }
    }
    return drawn;
}

// A book opened with a page already in view: no plate on the page through the initial-stop
// phase and the load, the camera picture until the video's first frame.
struct ArSceneOpenedOnAPage : ArScene {
    ArSceneOpenedOnAPage() : ArScene({}, "frames 6\ncamera page P0001v1\n") {}
};

TEST_F(ArSceneOpenedOnAPage, TheCameraShowsUntilTheVideosFirstFrame) {
    EXPECT_TRUE(drawnOnlyWithItsOwnVideo(*this, 100));
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_GT(app.engine().time(), AR_Camera_temp::kInitialStopSeconds);
}

// A page found again after another page: it shows nothing of what the player showed meanwhile,
// and a video that had ended plays again from its start.
TEST_F(ArScene, APageFoundAgainShowsOnlyItsOwnVideoFromItsStartOnceEnded) {
    run("camera page P0001v1\nframes 20\n");
    ASSERT_EQ(player().state(), VideoState::Playing);
    player().seek(player().durationMs() - 200);
    run("frames 12\n");
    ASSERT_EQ(player().state(), VideoState::End);
    run("camera page P0002r1\nframes 15\ncamera page P0001v1\n");
    EXPECT_EQ(videoPage().MyTimeLine, 0);
    EXPECT_TRUE(drawnOnlyWithItsOwnVideo(*this, 25));
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_LT(player().positionMs(), 1000);
}

// Where the AR view draws the first page's picture, as the drawing places it: the camera
// picture covering the screen, the picture fitted inside the page's corners.
Box mediaOnScreen(const Engine& e) {
    const ArView view = trackedArView(const_cast<Engine&>(e));
    if (view.pages.empty() || view.pages[0].surfaces.empty()) {
        ADD_FAILURE() << "no page drawn";
        return {};
    }
    const ArPage& page = view.pages[0];
    const Texture &camera = *view.camera, &picture = *page.surfaces[0]->mainTexture;
    const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    const float scale = std::max(w / camera.width, h / camera.height);
    const Vec2 offset{(w - camera.width * scale) / 2, (h - camera.height * scale) / 2};
    std::array<cv::Point2f, 4> corners;
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = {offset.x + page.corners[i].x * scale, offset.y + page.corners[i].y * scale};
    Box box{w, h, 0, 0};
    for (const cv::Point2f& p :
         fittedOnPage(corners, page.aspect, float(picture.width) / float(picture.height))) {
        box = {std::min(box.left, p.x), std::min(box.bottom, h - p.y), std::max(box.right, p.x),
               std::max(box.top, h - p.y)};
    }
    return box;
}

// The lesson bar's buttons and the lock lie off the page's video and the overlay's read-out,
// wherever the page stands in the camera's view.
TEST_F(ArScene, TheLessonBarAndTheLockLieOffTheVideoAndItsTime) {
    for (const char* pose : {"centre", "tilted", "far", "left", "right", "rotated"}) {
        SCOPED_TRACE(pose);
        run(std::string("camera page P0001v1 ") + pose + "\nframes 20\n");
        ASSERT_EQ(player().state(), VideoState::Playing);
        const Box video = mediaOnScreen(app.engine()),
                  time = onScreen(*find("ARView/VideoPlayerRoot/Time"));
        for (const char* control :
             {"LessonUI/Lesson", "LessonUI/Question", "LessonUI/LessonCloudBtn", "ARView/Lock"}) {
            SCOPED_TRACE(control);
            ASSERT_TRUE(shown(control));
            const Box c = onScreen(*find(control));
            EXPECT_TRUE(c.inside({0, 0, 1080, 1920}));
            EXPECT_FALSE(c.overlaps(video));
            EXPECT_FALSE(c.overlaps(time));
            EXPECT_FALSE(c.overlaps(onScreen(*find("ARView/Return"))));
        }
        const Box lock = onScreen(*find("ARView/Lock"));
        EXPECT_FALSE(lock.overlaps(onScreen(*find("ARView/VideoPlayerRoot/Play"))));
        EXPECT_FALSE(lock.overlaps(onScreen(*find("ARView/VideoPlayerRoot/TimelineCtrl"))));
    }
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
    EXPECT_NEAR(sound().clipLength(), 10, 0.1);
    EXPECT_FALSE(app.state().ARViewUI.UIARPlayerLock);
}

TEST_F(ArScene, TheLessonPanelCoversTheViewAndKeepsTheSoundGoing) {
    run("camera page P0002r1\nframes 15\n"
        "press ARViewUI.callLesson\n"
        "camera none\nframes 5\n");
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson-audio")->anchoredPosition(), (Vec2{1280, -560}));
    EXPECT_FALSE(shown("ARCamera"));
    EXPECT_TRUE(sound().isPlaying());  // a covered view does not close the page

    run("tap ARView/BackAR\nframes 2\n");
    EXPECT_TRUE(shown("ARCamera"));
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson-audio")->anchoredPosition(), (Vec2{0, 0}));
    EXPECT_FALSE(sound().isPlaying());  // uncovered, the page out of view closes
    EXPECT_FALSE(find("LessonUI"));
}

// Full screen from a video page's lesson panel: the panel, its video and its controls fill the
// turned screen below the camera button; leaving it, every object is back; the camera button
// turns the screen upright.
TEST_F(ArScene, FullScreenFromTheLessonPanelShowsTheWholeVideoAndLetsGo) {
    const std::string screen = "ARView/LessonSlot/NowLesson/LessonVideoScreen";
    run("camera page P0001v1\nframes 20\ntap LessonUI/Lesson\nframes 2\n");
    const auto placements = [&] {
        std::vector<std::pair<Vec3, Vec2>> out;
        for (const char* o : {"", "/UIVideo", "/UICtrlRoot", "/UICtrlRoot/FullScreen",
                              "/UILessonField", "/SubtitleBG"})
            out.emplace_back(find(screen + o)->position(), find(screen + o)->size());
        return out;
    };
    const auto upright = placements();
    expectLessonScreenLaidOut(app.engine(), screen, "ARView/BackAR");
    run("press AR_VideoCtrl.hideVideo\nframes 2\n");
    expectLessonScreenLaidOut(app.engine(), screen, "ARView/BackAR");
    EXPECT_FALSE(videoDrawn(app.engine(), screen));
    run("press AR_VideoCtrl.hideVideo\nframes 2\n");

    run("press AR_VideoCtrl.fullScreen\nframes 2\n");
    ASSERT_EQ(app.engine().screenWidth(), 1920);
    expectLessonScreenLaidOut(app.engine(), screen, "ARView/BackAR");
    // The video as high as the screen below the header, as wide as the screen, all of it shown.
    ScreenObject* root = find(screen);
    EXPECT_NEAR(root->size().x * root->localScale().x, 1920, 0.5f);
    const Vec2 video = find(screen + "/UIVideo")->size();
    EXPECT_EQ(video.y, root->size().y);
    EXPECT_LE(video.x, root->size().x);
    EXPECT_EQ(find(screen + "/UIVideo")->position(), root->position());
    EXPECT_TRUE(onScreen(*find(screen + "/SubtitleBG")).inside({0, 0, 1920, 1080}));

    run("press AR_VideoCtrl.fullScreen\nframes 2\n");
    EXPECT_EQ(app.engine().screenWidth(), 1080);
    EXPECT_EQ(placements(), upright);

    run("press AR_VideoCtrl.fullScreen\nframes 2\ntap ARView/BackAR\nframes 2\n");
    EXPECT_EQ(app.engine().orientation(), Orientation::Portrait);
    EXPECT_TRUE(shown("ARCamera"));
    EXPECT_FALSE(find(screen)->getComponent<AR_VideoCtrl>()->isFullscreen);
}

// The camera button reads as a button over the lesson panel, which has the screen's background:
// a filled face of its own, with the camera icon.
TEST_F(ArScene, TheCameraButtonStandsOutFromTheLessonPanel) {
    run("camera page P0001v1\nframes 20\ntap LessonUI/Lesson\nframes 2\n");
    const Color face = find("ARView/BackAR")->getComponent<Image>()->color;
    EXPECT_NE(face, find("ARView/LessonSlot/NowLesson")->getComponent<Image>()->color);
    EXPECT_EQ(find("ARView/BackAR/Icon")->getComponent<Image>()->icon, "camera");
    EXPECT_TRUE(find("ARView/BackAR")->getComponent<Button>()->back);  // Escape taps it
}

// A page with a lesson and question of its own shows them; a page without shows the book's.
constexpr const char* kPagesContent = R"({
    "book": "Book 1A",
    "lessonFile": "lessons/book.json",
    "question": {"title": "Book question", "groups": [{"prompt": "A", "options": ["a"], "right": 0},
                                                      {"prompt": "B", "options": ["b"], "right": 0}]},
    "pages": [{"name": "P0001v1", "lessonFile": "lessons/P0001v1.json",
               "question": {"title": "Page question",
                            "groups": [{"prompt": "A", "options": ["x", "y"], "right": 1},
                                       {"prompt": "B", "options": ["z"], "right": 0}]}},
              {"name": "P0002r1", "lessonFile": "lessons/P0002r1.json"}]})";

struct ArScenePages : ArScene {
    ArScenePages()
        : ArScene([](const fs::path& assets) {
              writeText(assets / "ar" / (std::string(kFolder) + ".json"), kPagesContent);
              writeText(assets / "lessons" / "book.json", lessonWith("The book."));
              writeText(assets / "lessons" / "P0001v1.json", lessonWith("The video page."));
              writeText(assets / "lessons" / "P0002r1.json", lessonWith("The audio page."));
          }) {}
};

TEST_F(ArScenePages, EachPageOffersItsOwnLessonAndQuestion) {
    const std::string row = "/LessonVideoScreen/UILessonField/Viewport/Content/SubObj0/TextEn";
    EXPECT_EQ(find("ARView/MyButtom/Hint/Text")->getComponent<Text>()->text,
              "Point the camera at a page of Book 1A");  // the book's name from its content
    run("camera page P0001v1\nframes 20\n");
    EXPECT_TRUE(shown("ARView/LessonSlot/NowLesson-P0001v1"));
    EXPECT_FALSE(shown("ARView/LessonSlot/NowLesson"));
    run("tap LessonUI/Lesson\nframes 2\n");
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson-P0001v1" + row)->getComponent<Text>()->text,
              "The video page.");
    run("tap ARView/BackAR\nframes 2\ntap LessonUI/Question\nframes 2\n");
    EXPECT_EQ(find("Question/Panel/Title")->getComponent<Text>()->text, "Page question");
    run("tap Question/Panel/Close\nframes 2\n");

    // The audio page: its own lesson, on its sound; no question of its own: the book's.
    run("camera page P0002r1\nframes 20\n");
    EXPECT_TRUE(shown("ARView/LessonSlot/NowLesson-P0002r1"));
    EXPECT_FALSE(shown("ARView/LessonSlot/NowLesson-P0001v1"));
    EXPECT_FALSE(shown("ARView/LessonSlot/NowLesson"));
    EXPECT_EQ(find("ARView/LessonSlot/NowLesson-P0002r1" + row)->getComponent<Text>()->text,
              "The audio page.");
    run("tap LessonUI/Question\nframes 2\n");
    EXPECT_EQ(find("Question/Panel/Title")->getComponent<Text>()->text, "Book question");
}

// An audio page's lesson panel plays the page's sound and shows its picture, never the video
// the shared player last played: play, pause and the rows follow the sound.
TEST_F(ArScene, AnAudioPagesLessonPlaysItsSound) {
    const std::string panel = "ARView/LessonSlot/NowLesson-audio";
    run("camera page P0001v1\nframes 20\ncamera page P0002r1\nframes 20\n");
    EXPECT_TRUE(shown(panel));
    EXPECT_FALSE(shown("ARView/LessonSlot/NowLesson"));
    run("tap LessonUI/Lesson\nwait 1\n");
    ASSERT_TRUE(sound().isPlaying());
    const AR_VideoCtrl& lesson = *find(panel + "/LessonVideoScreen")->getComponent<AR_VideoCtrl>();
    EXPECT_EQ(lesson.scrMedia.get(), nullptr);
    EXPECT_EQ(lesson.scrAudio.get(), &sound());
    const TexturePtr picture =
        find(panel + "/LessonVideoScreen/UIVideo")->getComponent<RawImage>()->texture;
    EXPECT_NE(picture, player().texture());
    EXPECT_EQ(picture, find("ARView/AudioPlayerRoot/Movie")->getComponent<RawImage>()->texture);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width * 440, picture->height * 720) << "in the video area's proportions";
    EXPECT_NEAR(app.state().AR_VideoCtrl.videoTime, sound().time(), 0.1);
    EXPECT_GT(app.state().AR_VideoCtrl.videoTime, 0.5);
    const Text& row =
        *find(panel + "/LessonVideoScreen/UILessonField/Viewport/Content/SubObj0/TextEn")
             ->getComponent<Text>();
    EXPECT_EQ(row.color, AR_SubCtrl::kSpokenColor);  // its window is 0.1 s to 9 s
    run("press AR_VideoCtrl.pauseVideo\nframes 2\n");
    EXPECT_FALSE(sound().isPlaying());
    run("press AR_VideoCtrl.playVideo\nframes 2\n");
    EXPECT_TRUE(sound().isPlaying());
}

// While a lesson panel covers the view, a page that comes into view takes no player: the panel
// goes on with its own page, and the page opens once the view is uncovered.
TEST_F(ArScene, APageFoundUnderALessonPanelWaitsForTheViewToBeUncovered) {
    run("camera page P0001v1\nframes 20\ntap LessonUI/Lesson\ncamera page P0002r1\nframes 20\n");
    EXPECT_EQ(player().state(), VideoState::Playing);
    EXPECT_EQ(player().loadedLocator(),
              "file://" + (folder / "data").string() + "/book1/P0001v1.mp4");
    EXPECT_FALSE(sound().isPlaying());
    run("tap ARView/BackAR\nframes 20\n");
    EXPECT_TRUE(sound().isPlaying());
}

// A page without a lesson of its own, in a book without one, offers none: no Lesson button,
// the Practice button with the book's question.
struct ArSceneWithoutBookLesson : ArScene {
    ArSceneWithoutBookLesson()
        : ArScene([](const fs::path& assets) {
              writeText(
                  assets / "ar" / (std::string(kFolder) + ".json"),
                  R"({"pages": [{"name": "P0001v1", "lessonFile": "lessons/P0001v1.json"}]})");
              writeText(assets / "lessons" / "P0001v1.json", lessonWith("The video page."));
          }) {}
};

TEST_F(ArSceneWithoutBookLesson, APageWithoutALessonShowsNoLessonButton) {
    run("camera page P0001v1\nframes 20\n");
    EXPECT_TRUE(shown("LessonUI/Lesson"));
    run("camera page P0002r1\nframes 20\n");
    EXPECT_FALSE(shown("LessonUI/Lesson"));
    EXPECT_EQ(find("ARView")->getComponent<ARViewUI>()->NowLesson.get(), nullptr);
    EXPECT_FALSE(shown("ARView/LessonSlot/NowLesson-P0001v1"));
    run("tap LessonUI/Question\nframes 2\n");
    EXPECT_EQ(find("Question/Panel/Title")->getComponent<Text>()->text, ARQuestionContent{}.title);
}

// A question's title is set whole beside the Close button, on as many lines as it takes, above
// the first answer group's prompt.
struct ArSceneTitles : ArScene, ::testing::WithParamInterface<std::string> {
    ArSceneTitles()
        : ArScene([](const fs::path& assets) {
              writeText(assets / "ar" / (std::string(kFolder) + ".json"),
                        R"({"question": {"title": ")" + GetParam() + R"(", "groups": [
                            {"prompt": "A", "options": ["a"], "right": 0},
                            {"prompt": "B", "options": ["b"], "right": 0}]}})");
          }) {}
};

TEST_P(ArSceneTitles, AQuestionTitleIsSetWholeBesideClose) {
    run("camera page P0001v1\nframes 20\ntap LessonUI/Question\nframes 2\n");
    const ScreenObject& title = *find("Question/Panel/Title");
    const Text& text = *title.getComponent<Text>();
    EXPECT_EQ(text.text, GetParam());
    const auto set =
        app.engine().require<TextMeasure>().measure(text.text, text.fontSize, title.size().x);
    if (!set) GTEST_SKIP() << "no fonts to measure with";
    EXPECT_LE(set->width, title.size().x);
    EXPECT_LE(set->height, title.size().y);
    const Box box = onScreen(title);
    EXPECT_TRUE(box.inside({0, 0, 1080, 1920}));
    EXPECT_FALSE(box.overlaps(onScreen(*find("Question/Panel/Close"))));
    EXPECT_FALSE(box.overlaps(onScreen(*find("Question/Panel/QuestionOneAnsAPrompt"))));
    EXPECT_GE(text.fontSize, ui::style::kBodySize);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ArSceneTitles,
    ::testing::Values("What is her name?", "Who is a teacher?",
                      "Who is the teacher in the picture of the family on this page of the book?"));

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
