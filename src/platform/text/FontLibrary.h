#pragma once
// Text laid out by Pango: fonts found through fontconfig by family and language (DejaVu Sans for
// Latin text, Noto Sans CJK SC for Chinese, and per character whatever else fontconfig offers for
// what neither has), lines broken by Unicode's rules, so Chinese punctuation never starts a line.
// The desktop's text measurement and the painter each lay text out with one of their own, so
// what is measured is what is drawn. Single-threaded like the engine.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextMeasure.h"

struct _PangoFontMap;
struct _PangoContext;
struct _PangoLayout;
struct _FcConfig;

namespace brisklet {

class Log;

enum class FontWeight { Regular, Bold };
enum class LineAlign { Left, Center, Right };

struct TextStyle {
    int pixelSize = 40;  // the em size in pixels
    FontWeight weight = FontWeight::Regular;
    int wrapWidth = 0;  // lines are broken to fit this many pixels; 0 keeps each line whole
    LineAlign align = LineAlign::Left;
    std::array<std::uint8_t, 3> rgb{255, 255, 255};  // drawn in this colour, not tinted later:
                                                     // tinting is the slow way to blit
};

// How a text is set in a style: the size of its picture as drawn, and its lines.
struct TextExtent {
    int width = 0, height = 0;
    std::vector<std::string> lines;     // each line's text, without the spaces it broke at
    std::vector<std::string> families;  // the font families its glyphs came from, in first use
    int missingGlyphs = 0;              // characters that no font has (drawn as boxes)
};

class FontLibrary {
    struct LayoutDeleter {
        void operator()(_PangoLayout* l) const;
    };

public:
    using LayoutPtr = std::unique_ptr<_PangoLayout, LayoutDeleter>;

    // The system's fonts as fontconfig is set up; with a folder, only the fonts under it. They
    // are looked up on first use, and missing ones reported then.
    explicit FontLibrary(Log& log, const std::string& folder = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ready();  // text can be drawn
    // Lines break at "\n" ("\r" is dropped) and, with a wrap width, where Unicode allows; a word
    // wider than the line stays whole, wider than asked. Empty for empty text or without fonts.
    TextExtent measure(std::string_view utf8, const TextStyle& style);
    // Only the size and the number of lines of measure(), for callers that size many texts.
    TextSize size(std::string_view utf8, const TextStyle& style);
    // The Pango layout of the text, for drawing it; null for empty text or without fonts.
    LayoutPtr layout(std::string_view utf8, const TextStyle& style);

private:
    bool hasFamily(const char* family, const char* language) const;
    void load();

    Log& m_log;
    std::string m_folder;
    bool m_loaded = false;
    _FcConfig* m_config = nullptr;  // null: fontconfig's current set-up
    _PangoFontMap* m_fontMap = nullptr;
    _PangoContext* m_context = nullptr;
    std::set<std::string> m_reported;  // texts already logged for missing glyphs
};

}  // namespace brisklet
