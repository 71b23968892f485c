#pragma once
// The texts the package dialog shows for numbers.

#include <string>
#include <string_view>

namespace brisklet {

// General number form: at most 7 significant digits, no trailing zeros (35.5, 120, 0.1).
std::string generalNumber(float value);

// Download progress 0..1 as a whole percentage of at least three digits, halves rounded away
// from zero, followed by "%": 0 gives "000%", 0.456 "046%", 0.999 "100%".
std::string percentText(float progress);

// "File size : " + S + "MB\r\n" + state, S being the size in general number form.
std::string sizeInfo(float megabytes, std::string_view state);

}  // namespace brisklet
