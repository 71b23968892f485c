#pragma once
// Form bodies (application/x-www-form-urlencoded) as sent by the app's login.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brisklet {

// Decodes one form value: "+" is a space, "%XX" (hex digits of either case) one byte.
// No value for a malformed escape.
std::optional<std::string> decodeFormValue(std::string_view text);

// Decodes "name=value&name=value". No value for a malformed escape or a repeated name.
std::optional<std::map<std::string, std::string>> decodeForm(std::string_view body);

}  // namespace brisklet
