#pragma once
// Lines as Unicode's line breaking rules set them, as far as the app's texts need them (English
// and Chinese): a line may break after spaces, around Chinese and Japanese characters (never
// before closing punctuation such as "，" or "）", never after opening punctuation), after a
// hyphen or a slash between letters and around a dash. Lines are filled greedily: a line takes
// pieces while it fits the width, and a piece wider than the line stays whole. For a platform
// that measures text but does not break it (a browser's canvas); the desktop's Pango breaks by
// the same rules, which its tests compare.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklet {

// How wide a line of text is drawn, in pixels.
using LineWidth = std::function<float(std::string_view utf8)>;

// The lines of `utf8`: broken at "\n" ("\r" is dropped) and, with a wrap width above 0, where
// the rules allow so that each fits; each without the spaces it broke at. An empty text has none.
std::vector<std::string> breakLines(std::string_view utf8, float wrapWidth, const LineWidth& width);

}  // namespace brisklet
