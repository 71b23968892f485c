#pragma once
// Percent-encoding of texts that go into request bodies and web addresses. Both work on the
// UTF-8 bytes of the text and write hexadecimal digits in lower case.

#include <optional>
#include <string>
#include <string_view>

namespace brisklet {

// Form value: space -> "+", ASCII letters, digits and "-._*" kept, every other byte -> "%xx".
std::string formEncode(std::string_view text);

// Address part: space -> "+", bytes below 0x20 or above 0x7E and the reserved characters
// !"#$%&'+,/:;<=>?@[\]^`{|} -> "%xx", everything else kept.
std::string urlEscape(std::string_view text);
std::optional<std::string> urlEscape(
    const std::optional<std::string>& text);  // absent stays absent
inline std::string urlEscape(const std::string& text) { return urlEscape(std::string_view(text)); }
inline std::string urlEscape(const char* text) { return urlEscape(std::string_view(text)); }

}  // namespace brisklet
