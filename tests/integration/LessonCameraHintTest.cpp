// The camera hint scene end to end: its content read from the asset root, a hint video made
// with ffmpeg, and the example script run headless with its dumps checked.

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "LessonScreenLayout.h"
#include "ShellApp.h"
#include "app/SceneNames.h"
#include "platform/render/PointerInput.h"
#include "platform/video/TestMedia.h"
#include "scenes/UiKit.h"

namespace brisklet::test {
namespace {

const std::string kList = "Canvas/LessonVideoScreen/UILessonField/Viewport/Content/";

void makeHintVideo(const fs::path& out) {
    ASSERT_EQ(runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                          "lavfi", "-i", "color=c=0x336699:s=64x48:r=10:d=8", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", out.string()}),
              0);
}

void writeHintContent(const fs::path& assets) {
    writeText(assets / "camerahint.json",
              R"({"lessonFile": "hint/lesson.json", "video": "hint.mp4"})");
    writeText(assets / "hint" / "lesson.json", R"({"Id": "hint", "Modules": [{"Sentences": [
        {"Id": 1, "TextEn": "Hold the book flat.", "TextCht": "把书放平。", "MtcBegin": 500, "MtcEnd": 2000},
        {"Id": 2, "TitleEn": "Tip", "TitleCht": "提示", "TextEn": "Keep the page in the light.",
         "TextCht": "让书页有光。", "MtcBegin": 2000, "MtcEnd": 4000},
        {"Id": 3, "TextEn": "Point the camera at the page.", "TextCht": "把相机对准书页。",
         "MtcBegin": 4500, "MtcEnd": 7000}]}]})");
    makeHintVideo(assets / "hint.mp4");
}

// The example script, writing its dumps into `folder`.
std::string exampleScript(const fs::path& folder) {
    std::ifstream in(BRISKLET_SOURCE_DIR "/examples/lesson_camerahint.txt");
    std::string script, line;
    while (std::getline(in, line))
        script +=
            (line.starts_with("dump ") ? "dump " + folder.string() + "/" + line.substr(5) : line) +
            "\n";
    return script;
}

nlohmann::json readDump(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

const nlohmann::json& objectAt(const nlohmann::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return o;
    static const nlohmann::json none;
    ADD_FAILURE() << "no object " << path;
    return none;
}

const nlohmann::json& componentOf(const nlohmann::json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c;
    static const nlohmann::json none;
    ADD_FAILURE() << "no " << type << " on " << object["path"];
    return none;
}

// Which rows show red text, in list order.
std::vector<bool> redRows(const nlohmann::json& dump) {
    std::vector<bool> red;
    for (const char* row : {"SubObj0/TextEn", "SubObjB1/TextEn", "SubObj2/TextEn"}) {
        const nlohmann::json& c = componentOf(objectAt(dump, kList + row), "Text")["color"];
        red.push_back(c[0].get<float>() > 0.5f && c[1].get<float>() < 0.2f);
    }
    return red;
}

// The rectangle and scale of every object of the lesson video screen but the list's content.
std::map<std::string, nlohmann::json> placements(const nlohmann::json& dump) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.starts_with("Canvas/LessonVideoScreen") && path + "/" != kList)
            out[path] = {o["rect"], o["scale"]};
    }
    return out;
}

TEST(LessonCameraHint, TheExampleScriptPlaysTheHintWithItsSentences) {
    const fs::path folder = freshFolder("lesson-hint");
    writeHintContent(folder / "assets");
    ShellApp app(folder);
    app.start(std::string(scenes::kCameraHint));
    ASSERT_TRUE(app.run(exampleScript(folder)));

    const auto playing = readDump(folder / "lesson-camerahint-playing.json");
    EXPECT_EQ(playing["scene"], scenes::kCameraHint);
    EXPECT_TRUE(playing["screen"]["neverSleep"]);
    EXPECT_EQ(redRows(playing), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(playing["appState"]["AR_VideoCtrl.fullScreenSub"], "Hold the book flat.");
    const auto& headed = componentOf(objectAt(playing, kList + "SubObjB1"), "AR_SubCtrl")["fields"];
    EXPECT_EQ(headed["TxtTextCht"], "提示 :\r\n\r\n让书页有光。");
    EXPECT_EQ(componentOf(objectAt(playing, kList + "SubObj2"), "Image")["color"],
              nlohmann::json({0.9f, 0.9f, 0.9f, 1}));
    EXPECT_FLOAT_EQ(objectAt(playing, "Canvas/LessonVideoScreen/UIVideo")["scale"][0].get<float>(),
                    0.9f);  // the hint's own placement, which the screen's start leaves

    const auto sentence = readDump(folder / "lesson-camerahint-sentence.json");
    const auto& player =
        componentOf(objectAt(sentence, "Canvas/LessonVideoScreen/UIVideo"), "VideoPlayer");
    EXPECT_EQ(player["fields"]["state"], "paused");
    EXPECT_EQ(player["fields"]["positionMs"], 7000);  // the tapped sentence's end
    EXPECT_EQ(sentence["appState"]["AR_VideoCtrl.stopTime"], 0);
    EXPECT_EQ(sentence["appState"]["AR_VideoCtrl.substate"], 2);
    const std::string cc = "Canvas/LessonVideoScreen/UICtrlRoot/CC/Text";
    EXPECT_EQ(objectAt(playing, cc)["text"], "EN");  // the caption button names the mode
    EXPECT_EQ(objectAt(sentence, cc)["text"], "中文");
    EXPECT_EQ(redRows(sentence), (std::vector<bool>{false, false, false}));  // 7 s is its end
    EXPECT_FALSE(objectAt(sentence, kList + "SubObj2/TextEn")["shown"]);
    EXPECT_TRUE(objectAt(sentence, kList + "SubObj2/TextCht")["shown"]);

    const auto full = readDump(folder / "lesson-camerahint-fullscreen.json");
    EXPECT_EQ(full["screen"]["orientation"], "landscapeLeft");
    EXPECT_EQ(full["screen"]["width"], 1920);
    const auto& video = objectAt(full, "Canvas/LessonVideoScreen/UIVideo");
    EXPECT_EQ(video["rect"]["anchoredPosition"], nlohmann::json({0, 0}));
    const auto& area = objectAt(full, "Canvas/LessonVideoScreen")["rect"]["size"];
    EXPECT_EQ(video["rect"]["size"][1], area[1]);  // as high as the screen below the header
    EXPECT_LE(video["rect"]["size"][0].get<float>(), area[0].get<float>());  // and all of it shown
    const auto& caption = objectAt(full, "Canvas/LessonVideoScreen/SubtitleBG/Subtitle");
    EXPECT_EQ(caption["text"], "提示 : 让书页有光。");
    EXPECT_TRUE(
        componentOf(objectAt(full, "Canvas/LessonVideoScreen/SubtitleBG"), "Image")["enabled"]);

    // Upright again, every object of the screen is where it was before full screen (the list's
    // content aside, which follows the playing sentence).
    const auto upright = readDump(folder / "lesson-camerahint-upright.json");
    EXPECT_EQ(upright["screen"]["orientation"], "portrait");
    EXPECT_EQ(placements(upright), placements(sentence));
    EXPECT_EQ(objectAt(upright, "Canvas/LessonVideoScreen/UIVideo")["rect"]["anchoredPosition"],
              nlohmann::json({0, 430}));
    EXPECT_EQ(objectAt(upright, "Canvas/LessonVideoScreen/SubtitleBG/Subtitle")["text"], "");
    fs::remove_all(folder);
}

// Upright, with the video hidden and in full screen, every control is a finger's touch target
// and the Back, the video, the controls, the list and the caption each have their own place.
TEST(LessonCameraHint, ControlsAreTouchTargetsAndNothingOverlaps) {
    const fs::path folder = freshFolder("lesson-hint-layout");
    writeHintContent(folder / "assets");
    ShellApp app(folder);
    app.start(std::string(scenes::kCameraHint));
    app.engine().runFrames(4);
    const std::string screen = "Canvas/LessonVideoScreen", back = "Canvas/Back";
    expectLessonScreenLaidOut(app.engine(), screen, back);
    ASSERT_TRUE(app.run("press AR_VideoCtrl.hideVideo\nframes 2\n"));
    expectLessonScreenLaidOut(app.engine(), screen, back);
    EXPECT_FALSE(videoDrawn(app.engine(), screen));
    ASSERT_TRUE(app.run("press AR_VideoCtrl.hideVideo\npress AR_VideoCtrl.fullScreen\nframes 2\n"));
    ASSERT_EQ(app.engine().screenWidth(), 1920);
    expectLessonScreenLaidOut(app.engine(), screen, back);
    // With the second sentence's caption on the video.
    ASSERT_TRUE(app.run("press AR_VideoCtrl.playVideo\nwait 2.5\n"));
    ASSERT_TRUE(app.engine().find(screen + "/SubtitleBG")->getComponent<Image>()->enabled());
    expectLessonScreenLaidOut(app.engine(), screen, back);
    fs::remove_all(folder);
}

// Leaving the screen from full screen, by its Back or the Escape key, turns the screen upright
// again for the menu under it.
TEST(LessonCameraHint, EveryWayOutOfFullScreenTurnsTheScreenUpright) {
    const std::map<std::string, std::function<void(ShellApp&)>> ways = {
        {"Back", [](ShellApp& app) { ASSERT_TRUE(app.run("tap Canvas/Back\n")); }},
        {"Escape", [](ShellApp& app) { PointerInput(app.engine()).back(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        const fs::path folder = freshFolder("lesson-hint-leave");
        writeHintContent(folder / "assets");
        ShellApp app(folder);
        app.start(std::string(scenes::kCameraHint));
        // In full screen, with a caption showing.
        ASSERT_TRUE(
            app.run("frames 4\npress AR_VideoCtrl.fullScreen\npress AR_VideoCtrl.playVideo\n"
                    "wait 2.5\n"));
        ASSERT_EQ(app.engine().orientation(), Orientation::LandscapeLeft);
        ASSERT_TRUE(app.shown("Canvas/LessonVideoScreen/SubtitleBG"));
        ASSERT_TRUE(app.engine()
                        .find("Canvas/LessonVideoScreen/SubtitleBG")
                        ->getComponent<Image>()
                        ->enabled());
        leave(app);
        app.engine().runFrames(3);
        EXPECT_EQ(app.engine().sceneName(), scenes::kTopMenu);
        EXPECT_EQ(app.engine().orientation(), Orientation::Portrait);
        EXPECT_EQ(app.engine().screenWidth(), 1080);
        fs::remove_all(folder);
    }
}

TEST(LessonCameraHint, BrokenContentIsReportedAndTheDefaultsAreUsed) {
    const fs::path folder = freshFolder("lesson-hint-bad");
    writeText(folder / "assets" / "camerahint.json", R"({"video": 5})");
    ShellApp app(folder);
    app.start(std::string(scenes::kCameraHint));
    app.engine().runFrames(4);
    EXPECT_TRUE(app.log().contains("camerahint.json: video: expected a string"));
    EXPECT_TRUE(app.log().contains("cannot read the lesson file " + (folder / "assets").string() +
                                   "/hint/lesson.json"));
    EXPECT_EQ(app.engine().sceneName(), scenes::kCameraHint);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace brisklet::test
