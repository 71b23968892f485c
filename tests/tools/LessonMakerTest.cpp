/*
 * Checks the path from two subtitle files to a lesson file and back. Cues are paired by time into
 * sentences, the sentences are examined for findings, written as lesson text, and read again both
 * by the lesson screen's binder and by the tool's own reader. The early tests call these steps
 * directly on fixtures or on cues built in place; the last one runs the built program through a
 * shell. Tests that write files each use a scratch folder of their own, emptied at the start, so
 * they do not depend on each other's output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "CommandRun.h"
#include "brisklet-pack/LessonMaker.h"
#include "content/LessonRecords.h"

namespace brisklet::pack {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(BRISKLET_FIXTURES_DIR) / "course-maker";

// The name given here is the one the pairing notes print, as in "zh.vtt:11". A file that cannot be
// read fails the test but still yields an empty cue list, so the caller runs on and may report
// further failures.
SubtitleFile fixture(const char* name) {
    Result<std::vector<Cue>> cues = readSubtitleFile(kFixtures / name);
    EXPECT_TRUE(cues) << cues.error();
    return {name, std::move(cues).valueOr({})};
}

// Builds a cue without a speaker. Times are in milliseconds.
Cue cue(int line, std::int32_t begin, std::int32_t end, std::string text) {
    return {line, begin, end, {}, std::move(text)};
}

// Flattens each sentence to "English | Chinese" so that a whole list compares in one step. A
// missing side leaves its place empty: "A | " has no Chinese and " | 甲" has no English.
std::vector<std::string> textsOf(const std::vector<LessonSentence>& sentences) {
    std::vector<std::string> texts;
    for (const LessonSentence& s : sentences) texts.push_back(s.textEn + " | " + s.textCht);
    return texts;
}

bool mentions(const std::vector<std::string>& notes, const std::string& text) {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const std::string& n) { return n.find(text) != std::string::npos; });
}

// The Chinese file has a cue before the first English one, so pairing by index would shift
// every pair: pairing by time does not. A Chinese cue spanning two English ones joins them; an
// English cue spanning two Chinese ones takes both; a cue that meets nothing stands alone and
// is reported.
TEST(LessonMaker, PairsTheFixturesByTime) {
    const PairedSentences paired = pairSubtitles(fixture("en.srt"), fixture("zh.vtt"));
    EXPECT_EQ(textsOf(paired.sentences),
              (std::vector<std::string>{" | 片头", "Hello, Ann. | 你好，安。",
                                        "How are you? I am fine. | 你好吗？我很好。",
                                        "Let us read a book. | 我们读一本书。", "(music) | "}));
    const auto& s = paired.sentences;
    ASSERT_EQ(s.size(), 5u);
    // This sentence has no English cue, so its times can only come from the Chinese one.
    EXPECT_EQ(s[0].begin, 0);
    EXPECT_EQ(s[0].end, 800);
    EXPECT_EQ(s[1].titleEn, "Tom");
    EXPECT_EQ(s[1].titleCht, "汤姆");
    EXPECT_EQ(s[2].begin, 3500) << "the English cues time a sentence";
    EXPECT_EQ(s[2].end, 6500);
    EXPECT_EQ(s[3].titleEn, "Ann");
    EXPECT_EQ(s[3].titleCht, "安");
    EXPECT_EQ(s[4].begin, 12000);
    const auto& notes = paired.notes;
    // One note for each sentence that is not a plain one-to-one pair: 1 and 5 stand alone, 3 and 4
    // are joins. Sentence 2 pairs one cue with one cue and gets none.
    EXPECT_EQ(notes.size(), 4u) << ::testing::PrintToString(notes);
    EXPECT_TRUE(mentions(notes, "zh.vtt:11: \"片头\" pairs with no English cue: sentence 1"));
    EXPECT_TRUE(mentions(notes, "sentence 3 joins en.srt lines 6 and 10 with zh.vtt line 17"));
    EXPECT_TRUE(mentions(notes, "sentence 4 joins en.srt line 14 with zh.vtt lines 21 and 24"));
    EXPECT_TRUE(mentions(notes, "en.srt:19: \"(music)\" pairs with no Chinese cue: sentence 5"));
}

TEST(LessonMaker, PairingEdgeCases) {
    struct Case {
        std::string what;
        std::vector<Cue> english, chinese;
        std::vector<std::string> texts;
    };
    // Overlap lengths explain the rows. In the first, 甲 runs 700 to 2700 and shares 1300 ms with A
    // but only 700 ms with B, so it goes to A and the smaller overlap does not join the two. In
    // the second, A and 乙 share just 200 ms, from 1800 to 2000, which does not join them either.
    // In the fourth, 甲 shares 200 ms with both A and B; the tie goes to A, and B is left without
    // Chinese.
    const std::vector<Case> cases = {
        {"Chinese timed a little late: each still pairs with its own",
         {cue(1, 0, 2000, "A"), cue(2, 2000, 4000, "B")},
         {cue(1, 700, 2700, "甲"), cue(2, 2700, 4700, "乙")},
         {"A | 甲", "B | 乙"}},
        {"English cues that overlap each other stay two sentences",
         {cue(1, 0, 2000, "A"), cue(2, 1800, 4000, "B")},
         {cue(1, 0, 2000, "甲"), cue(2, 1800, 4000, "乙")},
         {"A | 甲", "B | 乙"}},
        {"a gap between cues leaves them apart",
         {cue(1, 0, 1000, "A"), cue(2, 5000, 6000, "B")},
         {cue(1, 0, 1000, "甲"), cue(2, 5000, 6000, "乙")},
         {"A | 甲", "B | 乙"}},
        {"a short Chinese cue across the English cues' border goes with one of them",
         {cue(1, 0, 2000, "A"), cue(2, 2000, 4000, "B")},
         {cue(1, 1800, 2200, "甲")},
         {"A | 甲", "B | "}},
        {"a Chinese cue covering three English cues joins all three",
         {cue(1, 0, 1000, "A"), cue(2, 1000, 2000, "B"), cue(3, 2000, 3000, "C")},
         {cue(1, 0, 3000, "甲乙丙")},
         {"A B C | 甲乙丙"}},
        {"no Chinese at all", {cue(1, 0, 1000, "A")}, {}, {"A | "}},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The names "en" and "zh" would show up only in the notes, which this test does not
        // compare.
        const PairedSentences paired = pairSubtitles({"en", c.english}, {"zh", c.chinese});
        EXPECT_EQ(textsOf(paired.sentences), c.texts) << c.what;
    }
}

// One Chinese cue over three English ones makes a single sentence, which has room for one speaker
// in its title. The first speaker takes it; Ann's words get her name in front inside the text,
// while Tom's later words, spoken by the title's own speaker, get none.
TEST(LessonMaker, SpeakersOfJoinedCues) {
    Cue tom{1, 0, 1000, "Tom", "Hi."}, ann{2, 1000, 2000, "Ann", "Hello."};
    Cue tomAgain{3, 2000, 3000, "Tom", "Bye."};
    const PairedSentences paired =
        pairSubtitles({"en", {tom, ann, tomAgain}}, {"zh", {cue(1, 0, 3000, "再见")}});
    ASSERT_EQ(paired.sentences.size(), 1u);
    EXPECT_EQ(paired.sentences[0].titleEn, "Tom");
    EXPECT_EQ(paired.sentences[0].textEn, "Hi. Ann: Hello. Bye.");
}

// What the lesson screen would meet in a lesson's sentences, and in media too short for them.
TEST(LessonMaker, SentenceFindings) {
    // The fields are the English and Chinese titles, the English and Chinese texts, then begin and
    // end. Sentence 2 begins at 900 while sentence 1 ends at 1000, hence the overlap of 100 ms.
    // Sentence 3 begins exactly where 2 ends, which is no overlap. Sentence 5 has a blank as its
    // Chinese text, which counts as none, and zero length. Sentence 6 begins at 3500, before the
    // 4000 of sentence 5. The pause before sentence 7 is no finding.
    const std::vector<LessonSentence> sentences = {
        {"", "", "One.", "一。", 0, 1000},      {"", "", "Two.", "二。", 900, 2000},
        {"", "", "", "三。", 2000, 3000},       {"", "", "Four.", "Four.", 3000, 4000},
        {"", "", "Five.", " ", 4000, 4000},     {"", "", "Six.", "六。", 3500, 5000},
        {"", "", "Seven.", "七。", 6000, 9000},
    };
    std::vector<std::string> found;
    // A letter for the severity goes in front of the text, so the comparison below covers
    // severity, wording and order together.
    for (const Finding& f : sentenceFindings(sentences))
        found.push_back(std::string(f.severity == Severity::Problem ? "P " : "W ") + f.text);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "W sentences 1 and 2 overlap by 100 ms: both rows light up at once",
                         "P sentence 3 has no English text",
                         "W sentence 4's Chinese text \"Four.\" has no Chinese characters: is it "
                         "translated?",
                         "P sentence 5 has no Chinese text (untranslated)",
                         "P sentence 5 ends at 00:00:04,000, not after it begins at "
                         "00:00:04,000: its row never lights up",
                         "W sentence 6 begins before sentence 5: the rows are not in playing order",
                     }));
    // At 4500 ms, sentence 5 still fits, ending at 4000, but 6 ends at 5000 and 7 at 9000. Both
    // are named in one finding rather than in one each.
    const std::vector<Finding> cover = mediaCoverFindings(sentences, "P0001v1.mp4", 4500);
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_EQ(cover[0].severity, Severity::Problem);
    EXPECT_EQ(cover[0].text,
              "P0001v1.mp4 lasts 00:00:04,500, less than its lesson: sentences 6 and 7 run past "
              "its end (the last ends at 00:00:09,000)");
    // Media that ends exactly with the last sentence is long enough.
    EXPECT_TRUE(mediaCoverFindings(sentences, "P0001v1.mp4", 9000).empty());
    EXPECT_EQ(sentenceFindings({}).front().text,
              "the lesson has no sentences: its list stays empty");
}

// Deletes what an earlier run left under this name, so a test that checks for a file, or for its
// absence, sees only its own output. Two tests must not share a name, or one would wipe the
// other's files.
fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(BRISKLET_BINARY_DIR) / "test-output" / "lesson-maker" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A lesson made from the fixtures binds as the lesson screen binds it; made into an existing
// lesson file, everything but the first module's sentences is kept.
TEST(LessonMaker, LessonFilesBindAsTheLessonScreenReadsThem) {
    const PairedSentences paired = pairSubtitles(fixture("en.srt"), fixture("zh.vtt"));
    const Result<std::string> made =
        lessonFileText(paired.sentences, {{}, "L1", "第一课", "Lesson one", "L1.mp4"});
    ASSERT_TRUE(made) << made.error();
    const Result<AllLessonInfo> bound = bindLessonFile(*made);
    ASSERT_TRUE(bound) << bound.error();
    EXPECT_EQ(bound->NameEn, "Lesson one");
    const auto& sentences = *bound->Modules->front().Sentences;
    ASSERT_EQ(sentences.size(), 5u);
    // Ids count from 1, so the sentence at index 1 has Id 2.
    EXPECT_EQ(sentences[1].Id, 2);
    EXPECT_EQ(sentences[1].TitleEn, "Tom");
    EXPECT_EQ(sentences[1].TextCht, "你好，安。");
    EXPECT_EQ(sentences[1].MtcBegin, 1000);
    EXPECT_EQ(sentences[1].MtcEnd, 3000);
    EXPECT_TRUE(sentences[0].IsFirst);
    EXPECT_EQ(bound->Modules->front().VideoUrl, "L1.mp4");

    const fs::path folder = scratch("into");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before lessonFileText reads it. The second module and the first module's question are there
    // to show what must survive, and the lower-case "id" and "modules" keys must be understood as
    // well.
    std::ofstream(folder / "base.json")
        << R"({"id": "C9", "modules": [{"questions": [{"Id": "q1", "PracticeType": 1}],
              "sentences": [{"Id": 1, "TextEn": "old", "MtcBegin": 0, "MtcEnd": 5}]},
              {"Id": "second"}]})";
    const Result<std::string> into =
        lessonFileText(paired.sentences, {.into = folder / "base.json"});
    ASSERT_TRUE(into) << into.error();
    const Result<AllLessonInfo> intoBound = bindLessonFile(*into);
    ASSERT_TRUE(intoBound) << intoBound.error();
    EXPECT_EQ(intoBound->Id, "C9");
    // Still two modules: the new sentences replace those of the first one and add no module of
    // their own.
    ASSERT_EQ(intoBound->Modules->size(), 2u);
    EXPECT_EQ(intoBound->Modules->front().Sentences->size(), 5u) << "the old sentences are gone";
    EXPECT_EQ((*intoBound->Modules->front().Questions)[0].Id, "q1");
    EXPECT_EQ((*intoBound->Modules)[1].Id, "second");

    // Without a module there is no place for the sentences, so the call fails instead of adding
    // one. A base file that does not exist fails too.
    std::ofstream(folder / "nomodule.json") << R"({"Id": "C9"})";
    EXPECT_FALSE(lessonFileText(paired.sentences, {.into = folder / "nomodule.json"}).ok());
    EXPECT_FALSE(lessonFileText(paired.sentences, {.into = folder / "missing.json"}).ok());
}

// The sentences are read back with the lesson screen's rules: a file it refuses is refused
// with the same path to the faulty value.
TEST(LessonMaker, ReadsSentencesAsTheLessonScreenBindsThem) {
    // Whether each text is accepted is not written down here: the binder's verdict is the expected
    // result, and the reader must agree with it. The third text mixes upper and lower case in its
    // keys and is looked up by index after the loop, so it has to stay in third place.
    const std::vector<std::string> texts = {
        readAll(kFixtures / "broken-lessons/P0001v1.json"),
        readAll(kFixtures / "broken-lessons/P0001r1.json"),
        R"({"modules": [{"SENTENCES": [{"textEn": "a", "mtcBegin": 5, "mtcEnd": 9}]}]})",
        R"({"Modules": [{"Sentences": [{"MtcBegin": 1.5}]}]})",
        R"({"Modules": [{"Sentences": [{"IsFirst": null}]}]})",
        R"({"Modules": null})",
        R"([1, 2])",
    };
    for (const std::string& text : texts) {
        const Result<AllLessonInfo> app = bindLessonFile(text);
        const Result<std::vector<LessonSentence>> ours = readLessonSentences(text);
        ASSERT_EQ(ours.ok(), app.ok()) << text;
        if (!app.ok()) {
            // Only the part of the binder's message before its first colon, the path to the value,
            // has to appear in the reader's message; the wording after it may differ. If there is
            // no colon, the whole message has to appear.
            EXPECT_NE(ours.error().find(app.error().substr(0, app.error().find(':'))),
                      std::string::npos)
                << ours.error() << " / " << app.error();
            continue;
        }
        // Modules or Sentences may be absent in a file that binds. Each is tested before it is
        // followed, and an absent one counts as no sentences, which the reader must return as an
        // empty list.
        const std::size_t appCount =
            app->Modules && !app->Modules->empty() && app->Modules->front().Sentences
                ? app->Modules->front().Sentences->size()
                : 0;
        EXPECT_EQ(ours->size(), appCount) << text;
    }
    const auto mixedCase = readLessonSentences(texts[2]);
    ASSERT_TRUE(mixedCase) << mixedCase.error();
    EXPECT_EQ((*mixedCase)[0].textEn, "a");
    EXPECT_EQ((*mixedCase)[0].end, 9);
}

// The tool: subtitles in, a lesson out with its notes reported; the lesson's sentences out to
// subtitle files again and back to the same lesson.
TEST(LessonMaker, ToolMakesAndExportsLessons) {
    const fs::path folder = scratch("tool");
    const std::string tool = "'" BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack' ";
    // The commands go through a shell, so paths are put in single quotes to keep spaces in them
    // from splitting an argument.
    const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
    const test::CommandRun made = test::runCommand(tool + "lesson " + quoted(kFixtures / "en.srt") +
                                                   " " + quoted(kFixtures / "zh.vtt") +
                                                   " --id L1 --out " + quoted(folder / "l.json"));
    // The exit status is 0 although the output lists a problem: findings about the sentences are
    // reported but do not stop the lesson from being written.
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("en.srt:19: \"(music)\" pairs with no Chinese cue"),
              std::string::npos)
        << made.output;
    EXPECT_NE(made.output.find("problem: sentence 5 has no Chinese text"), std::string::npos)
        << made.output;

    const test::CommandRun exported =
        test::runCommand(tool + "lesson --export-srt " + quoted(folder / "l.json") + " " +
                         quoted(folder / "en.srt") + " " + quoted(folder / "zh.vtt"));
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_TRUE(readAll(folder / "zh.vtt").starts_with("WEBVTT"));
    // The exported files go back into the lesson they came from. Sentences with only one language
    // have to survive the trip as well, since the full lists are compared below.
    const test::CommandRun again = test::runCommand(
        tool + "lesson " + quoted(folder / "en.srt") + " " + quoted(folder / "zh.vtt") +
        " --into " + quoted(folder / "l.json") + " --out " + quoted(folder / "again.json"));
    ASSERT_EQ(again.status, 0) << again.output;
    const auto first = readLessonSentences(readAll(folder / "l.json"));
    const auto second = readLessonSentences(readAll(folder / "again.json"));
    ASSERT_TRUE(first && second);
    // This compares the texts only; titles and times are not part of textsOf.
    EXPECT_EQ(textsOf(*first), textsOf(*second));

    // A cue with an impossible time makes the whole run fail with status 1, and no partial lesson
    // may be left at the output path.
    const test::CommandRun bad = test::runCommand(tool + "lesson " + quoted(kFixtures / "en.srt") +
                                                  " " + quoted(kFixtures / "bad-time.vtt") +
                                                  " --out " + quoted(folder / "bad.json"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("bad-time.vtt: line 6: the cue ends at 00:00:01.500"),
              std::string::npos)
        << bad.output;
    EXPECT_FALSE(fs::exists(folder / "bad.json"));
}

}  // namespace
}  // namespace brisklet::pack
