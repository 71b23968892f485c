#include "shell/PlatformResponse.h"

#include "platform/fetch/Fetch.h"
#include "platform/log/Log.h"

namespace brisklet {

std::optional<Json> responseObject(const Fetch& fetch, Log& log, std::string_view request) {
    const std::string what(request);
    JsonParse parsed = parseJsonObject(fetch.text());
    if (!fetch.error().empty()) {
        log.warning(what + " failed: " + fetch.error());
        return std::nullopt;
    }
    if (!parsed.ok()) {
        log.error(what + ": the answer is not a JSON object: " + withoutInput(parsed.error));
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::string withoutInput(std::string_view parseError) {
    return std::string(parseError.substr(0, parseError.find("; last read:")));
}

}  // namespace brisklet
