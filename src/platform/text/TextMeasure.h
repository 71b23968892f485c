#pragma once
// The text measurement server: how large a text comes out when it is drawn, at a pixel size,
// wrapped to a width. Layouts that must fit their text (the sentence rows, the full-screen
// caption) ask it, through their engine, so they follow whatever draws the text. Each platform
// has its own: the desktop lays text out with Pango (PangoTextMeasure.h), a browser would ask
// its canvas. It knows nothing of screen objects.

#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

struct TextSize {
    float width = 0, height = 0;  // pixels
    int lines = 0;                // as broken and wrapped; none for an empty text
};

class TextMeasure {
public:
    virtual ~TextMeasure() = default;

    // The size of `utf8` at `pixelSize` (the em size), its lines broken at "\n" ("\r" is dropped)
    // and, with a `wrapWidth` above 0, where Unicode allows so that each fits that many pixels (a
    // word wider than the line stays whole). An empty text measures 0 by 0. Fails when there are
    // no fonts to set it in (it would not be drawn either).
    virtual Result<TextSize> measure(std::string_view utf8, int pixelSize, float wrapWidth) = 0;

    // Only the height of measure(), which a platform may answer faster, for layouts that size
    // many texts.
    virtual Result<float> height(std::string_view utf8, int pixelSize, float wrapWidth) {
        TRY(const TextSize size, measure(utf8, pixelSize, wrapWidth));
        return size.height;
    }
};

// The largest pixel size from `largest` down to `smallest`, in steps of 2, at which `utf8`
// wrapped to `wrapWidth` takes at most `lines` lines: `smallest` when none does, and `largest`
// when there are no fonts to measure with (nothing is drawn then either).
inline int fittingPixelSize(TextMeasure& measure, std::string_view utf8, float wrapWidth, int lines,
                            int largest, int smallest) {
    for (int size = largest; size > smallest; size -= 2) {
        const Result<TextSize> set = measure.measure(utf8, size, wrapWidth);
        if (!set || set->lines <= lines) return size;
    }
    return smallest;
}

}  // namespace brisklet
