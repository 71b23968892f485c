// The sentence list on a real lesson video screen: the lesson file read from the asset root (or
// the application's fallback), one row per sentence of the first module from the right
// template, headings, shades and times, and no rows for a file that cannot be used.

#include <gtest/gtest.h>

#include "LessonTestSupport.h"

namespace brisklet {
namespace {

using test::sentence;

TEST(LessonList, RowsComeFromTheTemplateTheirHeadingChoosesInOneFrame) {
    test::LessonApp app;
    app.writeAsset("lessons/one.json",
                   test::lessonText({
                       sentence(0, 1000, "Hi", "嗨", ""),  // an empty heading counts as none
                       sentence(1500, 4250, "Hello", "你好", "Tom", "汤姆"),
                       sentence(5000, 6000, "Bye", "再见", "", "标题"),
                   }));
    app.startList("lessons/one.json");
    app.engine().runFrames(2);  // the list waits one frame, then for the file
    EXPECT_TRUE(app.rows().empty());
    app.engine().runFrame();
    auto rows = app.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(app.list->subCount, 3);

    std::vector<std::string> names;
    std::vector<Color> shades;
    for (auto* r : rows) {
        names.push_back(r->object().name());
        shades.push_back(r->object().getComponent<Image>()->color);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SubObj0", "SubObjB1", "SubObj2"}));
    EXPECT_EQ(shades,
              (std::vector<Color>{videoInfo::kEvenRow, videoInfo::kOddRow, videoInfo::kEvenRow}));

    const AR_SubCtrl& plain = *rows[0];
    EXPECT_EQ(plain.TxtTextEn, "Hi");
    EXPECT_EQ(test::labelText(plain.ObjTextEn), "Hi");
    EXPECT_EQ(test::labelText(plain.ObjTextEnTitle), "");  // keeps the template's text

    const AR_SubCtrl& headed = *rows[1];
    EXPECT_EQ(headed.TxtTextEn, "Tom :\r\n\r\nHello");
    EXPECT_EQ(test::labelText(headed.ObjTextEn), "Tom :\r\n\r\nHello");
    EXPECT_EQ(test::labelText(headed.ObjTextEnTitle), "Tom :");
    EXPECT_EQ(headed.TxtTextCht, "汤姆 :\r\n\r\n你好");
    EXPECT_EQ(test::labelText(headed.ObjTextChtTitle), "汤姆 :");
    EXPECT_FLOAT_EQ(headed.startTime, 1.5f);
    EXPECT_FLOAT_EQ(headed.endTime, 4.25f);

    const AR_SubCtrl& chineseHeading = *rows[2];  // from SubObj, yet in the heading form
    EXPECT_EQ(chineseHeading.TxtTextEn, "Bye");
    EXPECT_EQ(chineseHeading.TxtTextCht, "标题 :\r\n\r\n再见");
    EXPECT_EQ(test::labelText(chineseHeading.ObjTextChtTitle), "标题 :");

    // Placed one below the other in creation order, the content as tall as the rows.
    float previousBottom = 0;
    for (auto* r : rows) {
        const ScreenObject& o = r->object();
        const float top = o.anchoredPosition().y + o.size().y / 2;
        EXPECT_FLOAT_EQ(top, previousBottom - (r == rows.front() ? 0 : test::kRowSpacing));
        previousBottom = top - o.size().y;
    }
    EXPECT_FLOAT_EQ(app.content->size().y, -previousBottom);
}

TEST(LessonList, OnlyTheFirstModuleIsListed) {
    test::LessonApp app;
    nlohmann::json first = {{"Sentences", {sentence(0, 1000, "one", "一")}}};
    nlohmann::json second = {
        {"Sentences", {sentence(0, 1000, "two", "二"), sentence(1, 2, "x", "x")}}};
    app.writeAsset("lesson.json", nlohmann::json{{"Modules", {first, second}}}.dump());
    app.startList("lesson.json");
    app.engine().runFrames(4);
    auto rows = app.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->TxtTextEn, "one");
}

TEST(LessonList, WithoutALessonFileTheApplicationsOwnLessonIsRead) {
    test::LessonApp app;
    // AppDataRoot/../APPLesson/lesson.json
    app.writeFile(app.folder.path() / "APPLesson" / "lesson.json",
                  test::lessonText({sentence(0, 1000, "own", "自己")}));
    app.startList("");
    app.engine().runFrames(4);
    ASSERT_EQ(app.rows().size(), 1u);
    EXPECT_EQ(app.rows()[0]->TxtTextCht, "自己");
}

TEST(LessonList, AFileThatCannotBeUsedMakesNoRowsAndSaysWhy) {
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"missing", "", "cannot read the lesson file"},
        {"not JSON", "{\"Modules\": [", "does not bind"},
        {"null sentence start", R"({"Modules": [{"Sentences": [{"MtcBegin": null}]}]})",
         "Modules[0].Sentences[0].MtcBegin"},
        {"no modules", R"({"Modules": []})", "no sentences"},
        {"modules missing", R"({"Id": "x"})", "no sentences"},
        {"no sentences", R"({"Modules": [{"Id": "M"}]})", "no sentences"},
    };
    for (const Case& c : cases) {
        test::LessonApp app;
        if (!c.text.empty()) app.writeAsset("lesson.json", c.text);
        app.startList("lesson.json");
        app.engine().runFrames(4);
        EXPECT_TRUE(app.rows().empty()) << c.name;
        EXPECT_TRUE(app.log.contains(c.logged)) << c.name;
    }
}

TEST(LessonList, ATemplateWithoutARowComponentIsReportedNotFollowed) {
    test::LessonApp app;
    app.writeAsset("lesson.json", test::lessonText({sentence(0, 1000, "a", "b")}));
    app.startList("lesson.json");
    app.list->SubObj = app.ctrl->UIVideo;
    app.engine().runFrames(4);
    EXPECT_TRUE(app.rows().empty());
    EXPECT_TRUE(app.log.contains("must be row templates"));
}

}  // namespace
}  // namespace brisklet
