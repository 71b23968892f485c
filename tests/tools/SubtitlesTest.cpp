/*
 * Checks how SubRip and WebVTT text is turned into cues and back. The reading tests give the
 * reader a fixture file or literal text, then compare the cues with a table through expectCues or
 * look for a fragment of the error. The last test closes the loop by writing cues in both formats
 * and reading the result back.
 */
#include <gtest/gtest.h>

#include "brisklet-pack/Subtitles.h"

namespace brisklet::pack {
namespace {

// The tests expect exact line numbers from these files, so a line added to a fixture moves the
// numbers of the cues after it.
const std::filesystem::path kFixtures =
    std::filesystem::path(BRISKLET_FIXTURES_DIR) / "course-maker";

struct Expected {
    int line;
    std::int32_t begin, end;
    std::string speaker, text;
};

void expectCues(const std::vector<Cue>& cues, const std::vector<Expected>& expected) {
    // A fatal assertion leaves this helper but not the test that called it. It has to come first,
    // because the loop indexes expected by the positions of cues.
    ASSERT_EQ(cues.size(), expected.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE("cue " + std::to_string(i + 1));
        EXPECT_EQ(cues[i].line, expected[i].line);
        EXPECT_EQ(cues[i].begin, expected[i].begin);
        EXPECT_EQ(cues[i].end, expected[i].end);
        EXPECT_EQ(cues[i].speaker, expected[i].speaker);
        EXPECT_EQ(cues[i].text, expected[i].text);
    }
}

// A SubRip file with a byte-order mark and CRLF line ends, styling tags, override blocks and
// coordinates after the timing; the speaker label becomes the heading.
TEST(Subtitles, ReadsSubRipWithMarkCrLfAndStyling) {
    const Result<std::vector<Cue>> cues = readSubtitleFile(kFixtures / "en.srt");
    ASSERT_TRUE(cues) << cues.error();
    expectCues(*cues, {{2, 1000, 3000, "Tom", "Hello, Ann."},
                       {6, 3500, 5000, "", "How are you?"},
                       {10, 5000, 6500, "", "I am fine."},
                       {14, 7000, 9000, "Ann", "Let us read a book."},
                       {19, 12000, 13000, "", "(music)"}});
}

// WebVTT: header text and lines, a note and a style block passed over, cue identifiers and
// settings, short timestamps, voices as speakers, Chinese lines joined without a space.
TEST(Subtitles, ReadsWebVttWithVoicesNotesAndSettings) {
    const Result<std::vector<Cue>> cues = readSubtitleFile(kFixtures / "zh.vtt");
    ASSERT_TRUE(cues) << cues.error();
    expectCues(*cues, {{11, 0, 800, "", "片头"},
                       {14, 1100, 2900, "汤姆", "你好，安。"},
                       {17, 3400, 6600, "", "你好吗？我很好。"},
                       {21, 7100, 8000, "安", "我们"},
                       {24, 8000, 8900, "", "读一本书。"}});
}

TEST(Subtitles, CuesComeInTimeOrderWithEntitiesAndLfOnly) {
    const Result<std::vector<Cue>> cues = readSubtitles(
        "WEBVTT\n\n00:05.000 --> 00:06.000\nTom &amp; Ann &lt;3\n\n"
        "00:01.000 --> 00:02.000\n<c.yellow>first</c> <00:01.500>word\n");
    ASSERT_TRUE(cues) << cues.error();
    expectCues(*cues, {{6, 1000, 2000, "", "first word"}, {3, 5000, 6000, "", "Tom & Ann <3"}});
}

// Every fault names its line; none crashes or is guessed around.
TEST(Subtitles, FaultsGiveTheirLine) {
    struct Case {
        std::string text, error;
    };
    // The errors are fragments to be found in the message, not whole messages. 999999 hours is
    // about 3.6e12 milliseconds, far past the 32-bit times that Expected uses. A cue ending when
    // it begins gets a different message from one ending earlier. In the UTF-8 case \xC3 announces
    // a second byte that \x28 cannot be.
    const std::vector<Case> cases = {
        {"1\n00:00:01,000 --> 00:00:61,000\nhi\n", "line 2: \"00:00:61,000\" is not a time"},
        {"1\n00:00:01,000 -> 00:00:02,000\nhi\n", "line 2: expected a timing line"},
        {"1\n00:00:01,000 --> 00:00:02,000\nhi\n\n2\n1:2:3 --> 00:00:04,000\nho\n",
         "line 6: \"1:2:3\" is not a time"},
        {"1\n00:00:01,5 --> 00:00:02,000\nhi\n", "line 2: \"00:00:01,5\" is not a time"},
        {"1\n00:00:03,000 --> 00:00:02,000\nhi\n", "line 2: the cue ends at 00:00:02,000, before"},
        {"1\n00:00:03,000 --> 00:00:03,000\nhi\n", "line 2: the cue ends at 00:00:03,000, when"},
        {"1\n999999:00:00,000 --> 999999:00:01,000\nhi\n", "line 2: \"999999:00:00,000\""},
        {"1\n00:00:01,000 --> \nhi\n", "line 2: \"\" is not a time"},
        {"hello\n00:00:01,000 --> 00:00:02,000\n", "line 1: expected a cue number or a timing"},
        {"1\n00:00:01,000 --> 00:00:02,000\nfirst\n\nsecond paragraph\n",
         "line 5: expected a cue number"},
        {"7\n", "line 1: expected a timing line"},
        {"1\n00:00:01,000 --> 00:00:02,000\n\xC3\x28\n", "line 3: the text is not UTF-8"},
        {"WEBVTTX\n\n00:01.000 --> 00:02.000\nhi\n",
         "line 1: a WebVTT file's first line is WEBVTT, alone or"},
        {"WEBVTT\n00:01.000 --> 00:02.000\nhi\n", "line 2: a blank line comes between the WEBVTT"},
        {"WEBVTT\n\nan id\nno timing\n", "line 4: expected a timing line (00:00:01.000"},
        {"WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n\n00:02.000 --> 00:01.500\nho\n",
         "line 6: the cue ends at 00:00:01.500, before it begins at 00:00:02.000"},
    };
    for (const Case& c : cases) {
        const Result<std::vector<Cue>> cues = readSubtitles(c.text);
        ASSERT_FALSE(cues.ok()) << c.text;
        EXPECT_NE(cues.error().find(c.error), std::string::npos) << c.text << "\n" << cues.error();
    }
    const Result<std::vector<Cue>> file = readSubtitleFile(kFixtures / "bad-time.vtt");
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.error().find("bad-time.vtt: line 6: the cue ends at"), std::string::npos)
        << file.error();
}

TEST(Subtitles, EmptyFilesHaveNoCues) {
    // Nothing to read is not an error: these give an empty list, whereas a lone cue number is a
    // fault in the test above.
    for (const char* text : {"", "\xEF\xBB\xBF", "\r\n\r\n", "WEBVTT\n", "WEBVTT\n\nNOTE x\n"}) {
        const Result<std::vector<Cue>> cues = readSubtitles(text);
        ASSERT_TRUE(cues) << cues.error();
        EXPECT_TRUE(cues->empty()) << text;
    }
}

TEST(Subtitles, SpeakerLabels) {
    struct Case {
        std::string line, speaker, words;  // speaker empty: no label
    };
    // An ASCII colon must be followed by a space and words, so 10:30, "Tom:" and "Tom:no space"
    // give no label, while the full-width colon needs no space. Two words pass as a label; the
    // rows with a full stop, four words or a leading digit do not.
    const std::vector<Case> cases = {
        {"Tom: Hello.", "Tom", "Hello."},
        {"Mr Brown: Sit down, please.", "Mr Brown", "Sit down, please."},
        {"安娜：你好。", "安娜", "你好。"},
        {"店员: 给你。", "店员", "给你。"},
        {"The train leaves at 10:30 today.", "", ""},
        {"Go to http://example.org now", "", ""},
        {"Dr. Smith: hello", "", ""},
        {"Once upon a time: a story", "", ""},
        {"2 apples: please", "", ""},
        {"Tom:", "", ""},
        {"Tom:no space", "", ""},
    };
    for (const Case& c : cases) {
        const auto labelled = splitSpeakerLabel(c.line);
        if (c.speaker.empty()) {
            EXPECT_FALSE(labelled) << c.line;
        } else {
            ASSERT_TRUE(labelled) << c.line;
            EXPECT_EQ(labelled->speaker, c.speaker);
            EXPECT_EQ(labelled->words, c.words);
        }
    }
    // "Note" has the form of a label, like "Tom" above, so this shows that KeepInText leaves it in
    // the text with an empty speaker.
    const Result<std::vector<Cue>> kept = readSubtitles(
        "1\n00:00:01,000 --> 00:00:02,000\nNote: bring a pen.\n", SpeakerLabels::KeepInText);
    ASSERT_TRUE(kept) << kept.error();
    expectCues(*kept, {{2, 1000, 2000, "", "Note: bring a pen."}});
}

// What either writer writes reads back as the same cues: the way --export-srt hands a lesson
// to a video editor and takes it back.
TEST(Subtitles, WrittenFilesReadBackTheSame) {
    // The times sit on edges: 999 is the last millisecond before a second, 3599999 and 3600000
    // straddle the first hour, and the last cue lasts a single millisecond.
    const std::vector<Cue> cues = {{0, 0, 999, "Tom", "Hello, <Ann> & you."},
                                   {0, 3599999, 3600000, "", "一小时"},
                                   {0, 4000000, 4000001, "汤姆", "你好"}};
    for (const SubtitleFormat format : {SubtitleFormat::SubRip, SubtitleFormat::WebVtt}) {
        const std::string text = writeSubtitles(cues, format);
        EXPECT_EQ(subtitleFormatOf(text), format);
        EXPECT_EQ(text.find('\n') != std::string::npos && text[text.find('\n') - 1] == '\r',
                  format == SubtitleFormat::SubRip)
            << "SubRip ends its lines in CRLF, WebVTT in LF";
        const Result<std::vector<Cue>> read = readSubtitles(text);
        ASSERT_TRUE(read) << read.error() << "\n" << text;
        ASSERT_EQ(read->size(), cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ((*read)[i].begin, cues[i].begin);
            EXPECT_EQ((*read)[i].end, cues[i].end);
            EXPECT_EQ((*read)[i].speaker, cues[i].speaker);
            EXPECT_EQ((*read)[i].text, cues[i].text) << text;
        }
    }
    // 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4, so each field shows a different digit and a
    // swapped pair would be noticed.
    EXPECT_EQ(formatTimestamp(3723004, SubtitleFormat::SubRip), "01:02:03,004");
    EXPECT_EQ(formatTimestamp(3723004, SubtitleFormat::WebVtt), "01:02:03.004");
    EXPECT_TRUE(subtitleFormatFor("a/b.SRT").ok());
    EXPECT_FALSE(subtitleFormatFor("a/b.txt").ok());
}

}  // namespace
}  // namespace brisklet::pack
