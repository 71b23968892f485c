#include "platform/render/TextMeasure.h"

#include <SDL.h>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/render/Fonts.h"

namespace brisklet {

std::optional<float> measuredTextHeight(std::string_view utf8, int fontSize, float wrapWidth) {
    // One library for every measurement, opened on first use; the painter reports missing fonts.
    static Log quiet{Log::Echo::Silent};
    static FontLibrary fonts{quiet};
    if (!fonts.ready()) return std::nullopt;
    if (utf8.empty()) return 0.0f;
    TextStyle style;
    style.pixelSize = fontSize;
    style.wrapWidth = static_cast<int>(std::ceil(wrapWidth));  // as the painter wraps
    SurfacePtr lines = fonts.render(utf8, style);
    if (!lines) return std::nullopt;
    return static_cast<float>(lines->h);
}

}  // namespace brisklet
