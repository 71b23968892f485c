// Text drawn as a picture: the glyphs' coverage in the style's colour, at the size the font
// library measures.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/TextSurface.h"

namespace brisklet::test {
namespace {

TEST(TextSurface, AChineseGlyphIsDrawnInTheStylesColourAtTheMeasuredSize) {
    Log log{Log::Echo::Silent};
    FontLibrary fonts{log};
    TextStyle style{60};
    style.rgb = {200, 30, 10};
    auto coverage = [&](const char* text) {
        SurfacePtr s = textSurface(fonts, text, style);
        std::vector<std::uint8_t> alpha;
        if (!s) return alpha;
        TextExtent e = fonts.measure(text, style);
        EXPECT_EQ(s->w, e.width);
        EXPECT_EQ(s->h, e.height);
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 p = static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
                EXPECT_EQ(p & 0xFFFFFF, 0xC81E0Au);
                alpha.push_back(static_cast<std::uint8_t>(p >> 24));
            }
        return alpha;
    };
    auto ni = coverage("你"), hao = coverage("好");
    auto inked = std::count_if(ni.begin(), ni.end(), [](auto a) { return a > 128; });
    EXPECT_GT(inked, 300);              // strokes of a 60 px glyph, not a hairline box
    EXPECT_LT(inked, ni.size() * 0.6);  // nor a filled square
    EXPECT_NE(ni, hao);
}

TEST(TextSurface, NothingIsDrawnForEmptyTextOrWithoutFonts) {
    Log log{Log::Echo::Silent};
    FontLibrary fonts{log}, none{log, "/nonexistent-fonts"};
    EXPECT_EQ(textSurface(fonts, "", {40}), nullptr);
    EXPECT_EQ(textSurface(none, "Hello", {40}), nullptr);
}

}  // namespace
}  // namespace brisklet::test
