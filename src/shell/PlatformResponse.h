#pragma once
// Reading the learning platform's answers. A body counts only when it parses as a JSON object;
// a parse failure is logged without the text around the fault, since bodies carry tokens.

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace brisklet {

class Fetch;
class Log;

// The body of a finished fetch as a JSON object; nothing (and a log line naming `request`)
// when the fetch failed or the body is not a JSON object.
std::optional<Json> responseObject(const Fetch& fetch, Log& log, std::string_view request);

// A parser message with the quoted input it ends with cut off.
std::string withoutInput(std::string_view parseError);

}  // namespace brisklet
