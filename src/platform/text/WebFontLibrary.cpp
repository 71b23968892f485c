// FontLibrary in the browser: the canvas measures the lines that LineBreak breaks, in the fonts
// the page loaded (platform/web/WebText.js); drawing is render/WebTextSurface.cpp's.

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/LineBreak.h"

extern "C" {
int brisklet_text_ready();
double brisklet_text_width(int pixels, int bold, const char* text);
// The caller gives room for two ints; the first is the height of a line.
void brisklet_text_metrics(int pixels, int bold, int* out);
}

namespace brisklet {

namespace {

constexpr int kMaxPixelSize = 512;

// Keeps the size given to the page within 1 to 512, so 0 measures as 1.
int pixelsOf(const TextStyle& style) { return std::clamp(style.pixelSize, 1, kMaxPixelSize); }
int boldOf(const TextStyle& style) { return style.weight == FontWeight::Bold ? 1 : 0; }

}  // namespace

FontLibrary::FontLibrary(Log& log, const std::string& folder) : m_log(log), m_folder(folder) {}

FontLibrary::~FontLibrary() = default;

// True even without the wanted font, since the browser falls back to its own: the page is asked
// once, on the first call, and the answer only decides whether a warning is logged.
bool FontLibrary::ready() {
    if (!m_loaded) {
        m_loaded = true;
        if (!brisklet_text_ready())
            m_log.warning(
                "Fonts: DejaVu Sans is not loaded in the page; text is drawn in the "
                "browser's own font");
    }
    return true;
}

TextExtent FontLibrary::measure(std::string_view utf8, const TextStyle& style) {
    if (!ready() || utf8.empty()) return {};
    const int pixels = pixelsOf(style), bold = boldOf(style);
    // The line is copied because the page's function takes a zero-terminated text, and a view into
    // the middle of a text has no zero at its end.
    auto width = [&](std::string_view line) {
        return static_cast<float>(brisklet_text_width(pixels, bold, std::string(line).c_str()));
    };
    TextExtent out;
    out.lines = breakLines(utf8, static_cast<float>(style.wrapWidth), width);
    int metrics[2];
    brisklet_text_metrics(pixels, bold, metrics);
    float widest = 0;
    // The widest line can exceed the wrap width, as a piece that cannot be broken stays whole.
    for (const std::string& line : out.lines) widest = std::max(widest, width(line));
    out.width = static_cast<int>(std::ceil(widest));
    // Lines share one height, so three lines at 47 pixels come to 141.
    out.height = metrics[0] * static_cast<int>(out.lines.size());
    out.families = {"DejaVu Sans"};
    return out;
}

// Costs as much as measure(): the lines are built, counted and dropped.
TextSize FontLibrary::size(std::string_view utf8, const TextStyle& style) {
    const TextExtent e = measure(utf8, style);
    return {static_cast<float>(e.width), static_cast<float>(e.height),
            static_cast<int>(e.lines.size())};
}

}  // namespace brisklet
