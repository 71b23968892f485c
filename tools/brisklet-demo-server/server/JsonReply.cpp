#include "server/JsonReply.h"

namespace brisklet {

void replyJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json");
}

void replyError(httplib::Response& response, int status, std::string_view message) {
    replyJson(response, status, {{"error", message}});
}

std::optional<nlohmann::json> readJsonObject(const httplib::Request& request,
                                             httplib::Response& response) {
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        replyError(response, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

}  // namespace brisklet
