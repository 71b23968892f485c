#pragma once
// Text measured in the browser: by the canvas, through a font library of its own
// (text/WebFontLibrary.cpp), broken into lines as the painter draws them.

#include "platform/log/Log.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextMeasure.h"

namespace brisklet {

class WebTextMeasure final : public TextMeasure {
public:
    Result<TextSize> measure(std::string_view utf8, int pixelSize, float wrapWidth) override;

private:
    Log m_quiet{Log::Echo::Silent};  // the painter reports what is missing
    FontLibrary m_fonts{m_quiet};
};

}  // namespace brisklet
