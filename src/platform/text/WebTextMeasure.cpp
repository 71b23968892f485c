/*
 * Measures a text by rounding the wrap width up to whole pixels and asking its font library for
 * the size.
 */
#include "platform/text/WebTextMeasure.h"

#include <cmath>

namespace brisklet {

Result<TextSize> WebTextMeasure::measure(std::string_view utf8, int pixelSize, float wrapWidth) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.wrapWidth = static_cast<int>(std::ceil(wrapWidth));  // as the painter wraps
    return m_fonts.size(utf8, style);
}

}  // namespace brisklet
