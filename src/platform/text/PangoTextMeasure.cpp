/*
 * Answers how large a text draws by asking a font library of its own for a Pango layout, and for
 * the height alone tries a cheaper path first. That path adds up character widths cached by pixel
 * size and hands over to the layout as soon as a character or a width leaves the answer uncertain.
 * Both public calls check for fonts before anything else, so the cache is filled only when there
 * are fonts to measure.
 */
#include "platform/text/PangoTextMeasure.h"

#include <cmath>

namespace brisklet {

namespace {

TextStyle styleOf(int pixelSize, float wrapWidth) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.wrapWidth = static_cast<int>(std::ceil(wrapWidth));  // as the painter wraps
    return style;
}

Error noFonts() { return Error{"no fonts to set text in"}; }

}  // namespace

PangoTextMeasure::PangoTextMeasure(const std::string& fontFolder) : m_fonts(m_quiet, fontFolder) {}

Result<TextSize> PangoTextMeasure::measure(std::string_view utf8, int pixelSize, float wrapWidth) {
    if (!m_fonts.ready()) return noFonts();
    return m_fonts.size(utf8, styleOf(pixelSize, wrapWidth));
}

Result<float> PangoTextMeasure::height(std::string_view utf8, int pixelSize, float wrapWidth) {
    if (!m_fonts.ready()) return noFonts();
    // Rows of a long lesson measure thousands of texts: most are short English lines.
    if (auto quick = quickHeight(utf8, pixelSize, wrapWidth)) return *quick;
    return m_fonts.size(utf8, styleOf(pixelSize, wrapWidth)).height;
}

const PangoTextMeasure::AsciiMetrics& PangoTextMeasure::asciiMetrics(int pixelSize) {
    // An existing entry is left alone, so the 96 layouts below are made once per pixel size.
    // References into a std::map stay valid when other sizes are added.
    auto [at, fresh] = m_ascii.try_emplace(pixelSize);
    if (fresh) {
        const TextStyle style = styleOf(pixelSize, 0);
        at->second.lineHeight = static_cast<int>(m_fonts.size("A", style).height);
        for (char c = kFirstPrintable; c <= kLastPrintable; ++c)
            at->second.width[c - kFirstPrintable] =
                static_cast<int>(m_fonts.size(std::string(1, c), style).width);
    }
    return at->second;
}

std::optional<float> PangoTextMeasure::quickHeight(std::string_view utf8, int pixelSize,
                                                   float wrapWidth) {
    // Without this an empty text would count as one line and get a line's height.
    if (utf8.empty()) return std::nullopt;
    const AsciiMetrics& metrics = asciiMetrics(pixelSize);
    int lines = 1, width = 0;
    for (char c : utf8) {
        if (c == '\r') continue;  // dropped by the layout
        if (c == '\n') {
            ++lines;
            width = 0;
            continue;
        }
        // Bytes of a multi-byte character are negative where char is signed and above '~' where it
        // is not, so both tests are needed; a tab ends here too.
        if (c < kFirstPrintable || c > kLastPrintable) return std::nullopt;
        width += metrics.width[c - kFirstPrintable] + 1;
        // Rounds down where the layout's width is rounded up, so doubt leads to a layout: three
        // characters of 10 pixels make 33, plus 1, and pass at a width of 34 but not at 33.9.
        if (wrapWidth > 0 && static_cast<float>(width + 1) > std::floor(wrapWidth))
            return std::nullopt;  // it might wrap: only a layout can tell where
    }
    return static_cast<float>(lines * metrics.lineHeight);
}

}  // namespace brisklet
