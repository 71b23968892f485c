// Lesson files bound to the lesson records: keys in any letter case, absent values, the strict
// integers and booleans, and a failure anywhere failing the whole file.

#include <gtest/gtest.h>

#include "content/LessonRecords.h"

namespace brisklet {
namespace {

// Every record, with keys in mixed letter case and extra keys at each level.
constexpr const char* kFullLesson = R"({
  "id": "C1", "NAME": "课程", "NameEn": "Course", "coverurl": null, "Extra": [1, 2],
  "Modules": [{
    "Id": "M1", "Level": "A1", "lessonmoduletype": 3, "VideoUrl": "v.mp4", "unknown": {},
    "Missions": [{"Id": "X", "DelaySecond": 5, "SeqOrder": null, "ArTitle": "Page",
                  "Questions": [{"Id": "Q", "ItemEns": ["a", null], "ItemChts": null, "Answer": "a"}]}],
    "Vocabularies": [{"Id": 7, "NameEn": "apple", "NameCht": "苹果", "MtcBegin": 100,
                      "ExampleMtcEnd": null, "ImageUrl": "apple.png"}],
    "Phrases": [{"Id": 2, "Name": "hi", "MtcBegin": null, "MtcEnd": 900}],
    "Questions": [{"Id": "P1", "Items": ["x", "y"], "Answers": ["x"], "PracticeType": 1}],
    "Sentences": [{"ID": 1, "titleen": "Tom", "TextEn": "Hello", "TEXTCHT": "你好",
                   "mtcBegin": 1500, "MtcEnd": 4250, "IsFirst": true,
                   "DicInfos": [{"Index": 0, "Length": null, "Word": "Hello", "IsTerm": false}]}],
    "Dics": [{"Word": "hello", "Phon": "həˈləʊ", "Expl": "你好"}]
  }, {"Id": "M2"}]
})";

// The keys in kFullLesson differ in case from the fields they fill, such as "NAME" for Name and
// "lessonmoduletype" for LessonModuleType. The surplus keys "Extra" and "unknown" must be passed
// over without failing the file.
TEST(LessonRecords, EveryRecordBindsWithKeysInAnyCase) {
    auto lesson = bindLessonFile(kFullLesson);
    ASSERT_TRUE(lesson) << lesson.error();
    EXPECT_EQ(lesson->Id, "C1");
    EXPECT_EQ(lesson->Name, "课程");
    EXPECT_FALSE(lesson->CoverUrl);  // null stays absent, not empty
    // Checked first because the lines below use at(0). The second module has nothing but an Id and
    // must still count.
    ASSERT_EQ(lesson->Modules->size(), 2u);

    const LessonInfo& m = lesson->Modules->at(0);
    EXPECT_EQ(m.LessonModuleType, 3);
    EXPECT_EQ(m.Missions->at(0).DelaySecond, 5);
    EXPECT_FALSE(m.Missions->at(0).SeqOrder);
    const MissionQues& q = m.Missions->at(0).Questions->at(0);
    // A null inside a list of texts becomes an empty string, which keeps later items at their
    // index, while a null in place of the whole list leaves it absent, as ItemChts shows next.
    EXPECT_EQ(*q.ItemEns, (std::vector<std::string>{"a", ""}));
    EXPECT_FALSE(q.ItemChts);
    EXPECT_EQ(m.Vocabularies->at(0).NameCht, "苹果");
    EXPECT_EQ(m.Vocabularies->at(0).MtcBegin, 100);
    EXPECT_FALSE(m.Vocabularies->at(0).ExampleMtcEnd);
    EXPECT_FALSE(m.Phrases->at(0).MtcBegin);  // an optional integer takes null
    EXPECT_EQ(m.Phrases->at(0).MtcEnd, 900);
    EXPECT_EQ(m.Questions->at(0).PracticeType, 1);
    EXPECT_EQ(m.Dics->at(0).Phon, "həˈləʊ");

    const SentenceDO& s = m.Sentences->at(0);
    EXPECT_EQ(s.Id, 1);
    EXPECT_EQ(s.TitleEn, "Tom");
    EXPECT_EQ(s.TextCht, "你好");
    EXPECT_EQ(s.MtcBegin, 1500);
    EXPECT_EQ(s.MtcEnd, 4250);
    EXPECT_TRUE(s.IsFirst);
    // Index is present with the value 0 and Length is absent through null; the record keeps the
    // two apart.
    EXPECT_EQ(s.DicInfos->at(0).Index, 0);
    EXPECT_FALSE(s.DicInfos->at(0).Length);
}

// "TextEn" and "textEN" both match the field when case is ignored, so the exact spelling has to
// decide. The other checks show the two kinds of missing value: texts and lists stay absent, while
// plain integers and booleans become 0 and false.
TEST(LessonRecords, MissingKeysLeaveEmptyValuesAndAnExactKeyWins) {
    auto lesson = bindLessonFile(
        R"({"Modules": [{"Sentences": [{"TextEn": "exact", "textEN": "other"}], "Dics": null}]})");
    ASSERT_TRUE(lesson) << lesson.error();
    EXPECT_FALSE(lesson->Id);
    const LessonInfo& m = lesson->Modules->at(0);
    EXPECT_EQ(m.LessonModuleType, 0);
    EXPECT_FALSE(m.Missions);
    EXPECT_FALSE(m.Dics);
    const SentenceDO& s = m.Sentences->at(0);
    EXPECT_EQ(s.TextEn, "exact");
    EXPECT_FALSE(s.TitleEn);
    EXPECT_EQ(s.MtcBegin, 0);
    EXPECT_FALSE(s.IsFirst);
    EXPECT_FALSE(s.DicInfos);
}

TEST(LessonRecords, AValueOfTheWrongKindAnywhereFailsTheWholeFile) {
    struct Case {
        const char* text;
        const char* where;  // named in the error
    };
    // Null is refused for a plain integer or boolean even though leaving the key out is fine.
    // 2147483648 is one above the largest signed 32-bit value, and 1 is not taken for true. The
    // error spells the path with the field's own name, so "mtcend" in the second sentence is
    // reported as Modules[0].Sentences[1].MtcEnd.
    for (const Case& c : std::vector<Case>{
             {R"({"Modules": [{"Sentences": [{"MtcBegin": null}]}]})",
              "Modules[0].Sentences[0].MtcBegin"},
             {R"({"Modules": [{"Sentences": [{}, {"mtcend": "4250"}]}]})",
              "Modules[0].Sentences[1].MtcEnd"},
             {R"({"Modules": [{"Sentences": [{"MtcEnd": 2147483648}]}]})", "MtcEnd"},
             {R"({"Modules": [{"Sentences": [{"MtcEnd": 1.5}]}]})", "MtcEnd"},
             {R"({"Modules": [{"Sentences": [{"IsFirst": null}]}]})", "IsFirst"},
             {R"({"Modules": [{"Sentences": [{"IsFirst": 1}]}]})", "IsFirst"},
             {R"({"Modules": [{"LessonModuleType": null}]})", "Modules[0].LessonModuleType"},
             {R"({"Modules": [{"Phrases": [{"Id": null}]}]})", "Modules[0].Phrases[0].Id"},
             {R"({"Modules": [{"Vocabularies": [{"MtcBegin": "1"}]}]})", "MtcBegin"},
             {R"({"Modules": [{"Missions": [{"Questions": [{"ItemEns": [3]}]}]}]})", "ItemEns[0]"},
             {R"({"Name": 5})", "Name"},
             {R"({"Modules": {}})", "Modules"},
             {R"([{"Modules": []}])", "object"},
             {R"({"Modules": [)", ""},
         }) {
        const auto lesson = bindLessonFile(c.text);
        ASSERT_FALSE(lesson) << c.text;
        // find() with an empty text returns 0, so the last case, which is cut off in mid-JSON,
        // accepts any error message.
        EXPECT_NE(lesson.error().find(c.where), std::string::npos)
            << c.text << " -> " << lesson.error();
    }
}

// Both limits must bind unchanged. Together with the refusal of 2147483648 in the test above, this
// fixes the upper bound exactly.
TEST(LessonRecords, IntegersTakeTheWholeSignedThirtyTwoBitRange) {
    auto lesson = bindLessonFile(
        R"({"Modules": [{"Sentences": [{"MtcBegin": -2147483648, "MtcEnd": 2147483647}]}]})");
    ASSERT_TRUE(lesson) << lesson.error();
    EXPECT_EQ(lesson->Modules->at(0).Sentences->at(0).MtcBegin, INT32_MIN);
    EXPECT_EQ(lesson->Modules->at(0).Sentences->at(0).MtcEnd, INT32_MAX);
}

TEST(LessonRecords, TheDumpFormHasTheShapeOfTheFile) {
    auto lesson = bindLessonFile(kFullLesson);
    ASSERT_TRUE(lesson) << lesson.error();
    nlohmann::json j = lessonToJson(*lesson);
    // Absent values are written as null under the field's own spelling instead of being left out,
    // so the input key "coverurl" comes back as "CoverUrl". The second module's missing Sentences
    // list is treated the same way.
    EXPECT_EQ(j["CoverUrl"], nullptr);
    EXPECT_EQ(j["Modules"][0]["Sentences"][0]["TitleEn"], "Tom");
    EXPECT_EQ(j["Modules"][0]["Sentences"][0]["TitleCht"], nullptr);
    EXPECT_EQ(j["Modules"][1]["Sentences"], nullptr);
    // The nulls of the dump land on fields that may be absent, so the strict rule against null for
    // plain integers does not stop the second binding.
    auto reread = bindLessonFile(j.dump());  // what a dump shows binds back to the same
    ASSERT_TRUE(reread) << reread.error();
    // Compares the JSON forms, so a value lost or changed between the two bindings shows as a
    // difference.
    EXPECT_EQ(lessonToJson(*reread), j);
}

}  // namespace
}  // namespace brisklet
