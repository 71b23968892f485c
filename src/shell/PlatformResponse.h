#pragma once
// Requests to the learning platform and reading its answers. A body counts only when it parses
// as a JSON object; a parse failure is logged without the text around the fault, since bodies
// carry tokens. Answers are small, so a longer one is refused instead of held in memory, and
// quick, so one still coming after a while is given up. The requests carry the password or a
// token, so they never follow a redirect to another origin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fetch/Fetch.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"

namespace brisklet {

struct Config;

inline constexpr std::int64_t kPlatformReplyLimit = std::int64_t{1} << 20;

// A request to `PlatformServer` + `path` whose answer may be at most kPlatformReplyLimit bytes
// long and must be whole within the configured platform deadline, kept to the platform's origin.
FetchRequest platformRequest(const Config& config, std::string method, std::string_view path,
                             FetchHeaders headers, std::optional<std::string> body = std::nullopt);

// The body of a finished fetch as a JSON object; an error (and a log line naming `request`)
// when the fetch failed or the body is not a JSON object. A refusal is logged at `refusal`.
Result<Json> responseObject(const Fetch& fetch, Log& log, std::string_view request,
                            LogLevel refusal = LogLevel::Warning);

// The request never got a usable answer: no connection, no whole answer in time, an answer too
// long or a failure of the server itself (status 500 and above), as opposed to a refusal (a
// redirect elsewhere counts as one).
bool platformUnreachable(const Fetch& fetch);

// How loud a failed request is in the log: a platform that cannot be reached is a warning; a
// refusal is what the caller says (a wrong password is the learner's, not the app's).
LogLevel failureLevel(const Fetch& fetch, LogLevel refusal);

// A parser message with the quoted input it ends with cut off.
std::string withoutInput(std::string_view parseError);

}  // namespace brisklet
