#pragma once
// Text to pixels: the app's two typefaces, a Latin one (DejaVu Sans) and a CJK one (Droid Sans
// Fallback), chosen glyph by glyph, so English and Chinese mix on one line. Owns the opened
// fonts, one per pixel size and weight. Single-threaded like the engine.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

struct SDL_Surface;
struct _TTF_Font;

namespace brisklet {

class Log;

enum class FontWeight { Regular, Bold };
enum class LineAlign { Left, Center, Right };

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TextStyle {
    int pixelSize = 40;
    FontWeight weight = FontWeight::Regular;
    int wrapWidth = 0;  // lines are broken to fit this many pixels; 0 keeps each line whole
    LineAlign align = LineAlign::Left;
    std::array<std::uint8_t, 3> rgb{255, 255, 255};  // drawn in this colour, not tinted later:
                                                     // tinting is the slow way to blit
};

class FontLibrary {
public:
    // Looks for the font files under `folder` (recursively); a missing one is logged once.
    explicit FontLibrary(Log& log, std::string folder = "/usr/share/fonts");
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ready() const { return !m_latinPath.empty(); }  // text can be drawn
    // Text in the style's colour with alpha, on a transparent surface; lines break at "\n" ("\r" is
    // dropped) and, with a wrap width, between words and between CJK characters. Null for empty
    // text or without fonts.
    SurfacePtr render(std::string_view utf8, const TextStyle& style);

private:
    using Font = _TTF_Font;
    Font* font(bool cjk, FontWeight weight, int pixelSize);

    Log& m_log;
    bool m_ttfReady = false;
    std::string m_latinPath, m_latinBoldPath, m_cjkPath;
    std::map<std::tuple<bool, FontWeight, int>, Font*> m_fonts;
    friend struct TextLayout;
};

}  // namespace brisklet
