#pragma once
// JSON answers shared by the server's routes.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

void replyJson(httplib::Response& response, int status, const nlohmann::json& body);
void replyError(httplib::Response& response, int status, std::string_view message);  // {"error": …}

// The body as a JSON object; when it is not one, the error has been answered (400).
Result<nlohmann::json> readJsonObject(const httplib::Request& request, httplib::Response& response);
// The text member `key` of a JSON object body; when there is none, the error has been answered.
Result<std::string> readJsonText(const httplib::Request& request, httplib::Response& response,
                                 const std::string& key);

}  // namespace brisklet
