#pragma once
// Text measured on the desktop: laid out by a font library of its own (FontLibrary.h) exactly as
// the painter lays it out, so a text measures as tall as it is drawn. Short printable ASCII lines,
// most of a lesson's rows, are sized from the metrics of their characters without a layout.
// What it learns of the fonts is its own: two engines share nothing.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextMeasure.h"

namespace brisklet {

class PangoTextMeasure final : public TextMeasure {
public:
    // The system's fonts as fontconfig is set up; with a folder, only the fonts under it.
    explicit PangoTextMeasure(const std::string& fontFolder = {});

    Result<TextSize> measure(std::string_view utf8, int pixelSize, float wrapWidth) override;
    Result<float> height(std::string_view utf8, int pixelSize, float wrapWidth) override;

private:
    static constexpr char kFirstPrintable = ' ', kLastPrintable = '~';
    // A line of printable ASCII is set in the one Latin font: its height is that of any such
    // line, and its width at most the sum of its characters' own widths (kerning only narrows a
    // pair), with a pixel a character for rounding.
    struct AsciiMetrics {
        int lineHeight = 0;
        std::array<int, kLastPrintable - kFirstPrintable + 1> width{};
    };
    const AsciiMetrics& asciiMetrics(int pixelSize);
    // The height without a layout, when the text surely sets as that many ASCII lines.
    std::optional<float> quickHeight(std::string_view utf8, int pixelSize, float wrapWidth);

    Log m_quiet{Log::Echo::Silent};  // the painter reports missing fonts and characters
    FontLibrary m_fonts;
    std::map<int, AsciiMetrics> m_ascii;  // by pixel size
};

}  // namespace brisklet
