// The font library on the fonts the project installs (the tests' fontconfig set-up names only
// those): text measured and wrapped by Unicode's line breaking in English and Chinese, fonts
// chosen per character, and missing fonts or characters reported rather than fatal.

#include <gtest/gtest.h>

#include <numeric>

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"

namespace brisklet::test {
namespace {

class FontsTest : public ::testing::Test {
protected:
    Log log{Log::Echo::Silent};
    FontLibrary fonts{log};

    static TextStyle wrapped(int width, int pixelSize = 40) {
        TextStyle s{pixelSize};
        s.wrapWidth = width;
        return s;
    }
    static std::string joined(const std::vector<std::string>& lines, const std::string& between) {
        return std::accumulate(lines.begin(), lines.end(), std::string(),
                               [&](const std::string& a, const std::string& b) {
                                   return a.empty() ? b : a + between + b;
                               });
    }
    int widthOf(const std::string& text, int pixelSize = 40) {
        return fonts.measure(text, TextStyle{pixelSize}).width;
    }
};

TEST_F(FontsTest, AnEnglishSentenceWrapsBetweenWordsToFitItsWidth) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog by the river bank.";
    ASSERT_TRUE(fonts.ready());
    TextExtent one = fonts.measure(sentence, TextStyle{40});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_GT(one.width, 1000);
    for (int width : {300, 450, 700}) {
        SCOPED_TRACE(width);
        TextExtent e = fonts.measure(sentence, wrapped(width));
        EXPECT_GT(e.lines.size(), 1u);
        EXPECT_LE(e.width, width);
        EXPECT_EQ(joined(e.lines, " "), sentence);  // broken at spaces only
        EXPECT_EQ(fonts.size(sentence, wrapped(width)).lines, static_cast<int>(e.lines.size()));
        for (const auto& line : e.lines) EXPECT_LE(widthOf(line), width) << line;
        EXPECT_NEAR(e.height, one.height * static_cast<int>(e.lines.size()), e.lines.size());
    }
    // A word longer than the line stays whole, on a line of its own: a button's caption is
    // never cut into pieces.
    TextExtent narrow = fonts.measure("Pause Extraordinarily", wrapped(120));
    EXPECT_EQ(narrow.lines, (std::vector<std::string>{"Pause", "Extraordinarily"}));
    EXPECT_EQ(narrow.width, widthOf("Extraordinarily"));
}

TEST_F(FontsTest, ChinesePunctuationNeverStartsALine) {
    const std::string sentence = "我们今天学习英语，明天复习课文。你们好吗？我很好！";
    const int cell = widthOf("我");
    ASSERT_GT(cell, 30);
    const std::vector<std::string> closing = {"，", "。", "？", "！", "、", "；", "："};
    // Every width from two to nine characters puts some punctuation mark at a line's end.
    for (int chars = 2; chars <= 9; ++chars) {
        SCOPED_TRACE(chars);
        TextExtent e = fonts.measure(sentence, wrapped(chars * cell + cell / 2));
        EXPECT_GT(e.lines.size(), 1u);
        EXPECT_EQ(joined(e.lines, ""), sentence);
        for (std::size_t i = 0; i < e.lines.size(); ++i) {
            for (const auto& mark : closing)
                EXPECT_FALSE(e.lines[i].starts_with(mark)) << "line " << i << ": " << e.lines[i];
            EXPECT_LE(widthOf(e.lines[i]), chars * cell + cell / 2) << e.lines[i];
        }
    }
}

TEST_F(FontsTest, EachCharacterIsSetInAFontThatHasIt) {
    struct Case {
        const char* text;
        std::vector<std::string> families;
    };
    const Case cases[] = {
        {"Hello, reader", {"DejaVu Sans"}},
        {"你好，世界", {"Noto Sans CJK SC"}},
        {"Page 3 第三页", {"DejaVu Sans", "Noto Sans CJK SC"}},
        {"“Tom” 说：I like it.", {"DejaVu Sans", "Noto Sans CJK SC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
            TextExtent e = fonts.measure(c.text, {40, weight});
            EXPECT_EQ(e.families, c.families);
            EXPECT_EQ(e.missingGlyphs, 0);
        }
    }
    EXPECT_FALSE(log.contains("no font has"));
    // U+E000 is a private-use character that neither font draws: a box, and a line in the log.
    TextExtent missing = fonts.measure("a\xEE\x80\x80", {40});
    EXPECT_EQ(missing.missingGlyphs, 1);
    EXPECT_TRUE(log.contains("no font has 1 of the characters"));
}

TEST_F(FontsTest, EmptyOrBrokenTextIsHandled) {
    EXPECT_EQ(fonts.layout("", {40}), nullptr);
    EXPECT_EQ(fonts.measure("", {40}).lines.size(), 0u);
    EXPECT_EQ(fonts.size("", {40}).lines, 0);
    // A broken UTF-8 sequence shows as a replacement character; "\r" is dropped.
    TextExtent broken = fonts.measure("ab\xFF\xFE", {40});
    EXPECT_EQ(broken.lines, std::vector<std::string>{"ab\uFFFD\uFFFD"});
    EXPECT_EQ(fonts.measure("one\r\ntwo", {40}).lines, (std::vector<std::string>{"one", "two"}));
}

TEST(FontsWithoutFonts, AFolderWithoutTheFontsIsReportedAndDrawsNothing) {
    Log log{Log::Echo::Silent};
    FontLibrary fonts(log, "/nonexistent-fonts");
    EXPECT_FALSE(fonts.ready());
    EXPECT_EQ(fonts.layout("Hello", {40}), nullptr);
    EXPECT_EQ(fonts.measure("Hello", {40}).width, 0);
    EXPECT_TRUE(log.contains("DejaVu Sans not found under /nonexistent-fonts"));
    EXPECT_TRUE(log.contains("Noto Sans CJK SC not found under /nonexistent-fonts"));
}

}  // namespace
}  // namespace brisklet::test
