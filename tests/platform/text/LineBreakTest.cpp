// Line breaking for platforms that measure text but do not break it (the browser's canvas),
// checked against Pango, which breaks the desktop's text: for every case of the shared table
// (tests/fixtures/text/line-breaks.json, which the browser harness checks the canvas against
// too) the desktop sets the listed number of lines, and breakLines, measuring with Pango, breaks
// them where Pango does.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/LineBreak.h"

namespace brisklet::test {
namespace {

nlohmann::json lineBreakCases() {
    std::ifstream in(BRISKLET_FIXTURES_DIR "/text/line-breaks.json");
    return nlohmann::json::parse(in)["cases"];
}

TEST(LineBreakTest, BreaksWherePangoBreaksTheSharedTable) {
    Log log{Log::Echo::Silent};
    FontLibrary fonts{log};
    ASSERT_TRUE(fonts.ready());
    for (const auto& c : lineBreakCases()) {
        const std::string text = c["text"];
        const int pixels = c["pixels"], width = c["width"];
        SCOPED_TRACE(text + " at " + std::to_string(pixels) + " px in " + std::to_string(width));
        TextStyle style{pixels};
        style.wrapWidth = width;
        const TextExtent pango = fonts.measure(text, style);
        EXPECT_EQ(static_cast<int>(pango.lines.size()), c["lines"].get<int>());
        const auto lineWidth = [&](std::string_view line) {
            return static_cast<float>(fonts.measure(line, TextStyle{pixels}).width);
        };
        EXPECT_EQ(breakLines(text, static_cast<float>(width), lineWidth), pango.lines);
    }
}

TEST(LineBreakTest, KeepsLinesWholeWithoutAWidthAndDropsCarriageReturns) {
    const auto count = [](std::string_view line) { return static_cast<float>(line.size()); };
    EXPECT_TRUE(breakLines("", 100, count).empty());
    EXPECT_EQ(breakLines("one two\r\nthree ", 0, count),
              (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(breakLines("a\n\nb", 0, count), (std::vector<std::string>{"a", "", "b"}));
    // One character a pixel: each piece that does not fit starts a line; a piece wider than the
    // line stays whole.
    EXPECT_EQ(breakLines("aa bb cc", 5, count), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(breakLines("abcdefgh ij", 4, count), (std::vector<std::string>{"abcdefgh", "ij"}));
    // Broken bytes are characters of their own, never read past the end.
    EXPECT_EQ(breakLines("ab\xE4", 2, count), (std::vector<std::string>{"ab\xE4"}));
}

}  // namespace
}  // namespace brisklet::test
