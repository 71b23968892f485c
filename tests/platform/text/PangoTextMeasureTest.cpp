// The desktop's text measurement: sizes as the font library lays the text out, short ASCII lines
// sized without a layout to the same heights, and no fonts an error rather than a size.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/PangoTextMeasure.h"

namespace brisklet::test {
namespace {

struct PangoTextMeasureTest : ::testing::Test {
    Log log{Log::Echo::Silent};
    FontLibrary fonts{log};  // lays out as the painter does
    PangoTextMeasure measure;

    TextSize laidOut(const std::string& text, int size, float wrap) {
        TextStyle style{size};
        style.wrapWidth = static_cast<int>(std::ceil(wrap));
        return fonts.size(text, style);
    }
};

TEST_F(PangoTextMeasureTest, ATextMeasuresAsItIsLaidOutForDrawing) {
    struct Case {
        std::string text;
        int size;
        float wrap;
        int lines;
    };
    const std::vector<Case> cases{
        {"Hello, my name is Anna.", 40, 0, 1},
        {"Long enough to wrap at this width, surely, and then some more words.", 40, 500, 3},
        {"我们今天学习英语，明天复习课文。", 36, 300.5f, 3},
        {"one\r\ntwo\n", 30, 0, 3},
        {"", 40, 700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<TextSize> size = measure.measure(c.text, c.size, c.wrap);
        ASSERT_TRUE(size.ok()) << size.error();
        const TextSize drawn = laidOut(c.text, c.size, c.wrap);
        EXPECT_EQ(size->width, drawn.width);
        EXPECT_EQ(size->height, drawn.height);
        EXPECT_EQ(size->lines, c.lines);
        if (c.wrap > 0) {
            EXPECT_LE(size->width, c.wrap);
        }
        EXPECT_EQ(measure.height(c.text, c.size, c.wrap).valueOr(-1), drawn.height);
    }
}

// Short ASCII lines are sized without a layout: whichever way a height is found, it is the
// layout's, for texts the quick way can tell and texts it must leave to a layout alike.
TEST_F(PangoTextMeasureTest, HeightsFoundWithoutALayoutAreTheLayoutsHeights) {
    struct Case {
        std::string text;
        int size;
        float wrap;
    };
    const std::string printable = [] {
        std::string s;
        for (char c = ' '; c <= '~'; ++c) s += c;
        return s;
    }();
    const std::vector<Case> cases{
        {"Hello, my name is Anna.", 40, 700},
        {"Sentence number 12\nof the lesson.", 28, 600},
        {"Two lines\r\nwith a carriage return", 32, 900},
        {"An empty line\n\nbetween", 30, 800},
        {"A last line feed\n", 30, 800},
        {"WWWWWWWWWWWWWWWWWW@@@@mmmm", 40, 1400},
        {printable.substr(0, 40), 24, 1200},
        {printable.substr(40), 20, 1200},
        {"Kerning: AV To Ty Wa", 50, 2000},
        {"Long enough to wrap at this width, surely, and then some more words.", 40, 500},
        {"No room at all", 40, 30},
        {"Café", 40, 700},
        {"你好", 40, 700},
        {"Tab\there", 40, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(measure.height(c.text, c.size, c.wrap).valueOr(-1),
                  laidOut(c.text, c.size, c.wrap).height);
    }
}

TEST(PangoTextMeasureWithoutFonts, EveryMeasureFails) {
    PangoTextMeasure measure("/nonexistent-fonts");
    for (const char* text : {"Hello", "你好", ""}) {
        SCOPED_TRACE(text);
        const Result<TextSize> size = measure.measure(text, 40, 300);
        ASSERT_FALSE(size.ok());
        EXPECT_EQ(size.error(), "no fonts to set text in");
        EXPECT_FALSE(measure.height(text, 40, 300).ok());
    }
}

}  // namespace
}  // namespace brisklet::test
