#pragma once
// Form bodies (application/x-www-form-urlencoded) as sent by the app's login.

#include <map>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

// Decodes one form value: "+" is a space, "%XX" (hex digits of either case) one byte.
// Refuses a malformed escape.
Result<std::string> decodeFormValue(std::string_view text);

// Decodes "name=value&name=value". Refuses a malformed escape or a repeated name.
Result<std::map<std::string, std::string>> decodeForm(std::string_view body);

}  // namespace brisklet
