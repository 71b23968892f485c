#pragma once
// JSON answers shared by the server's routes.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace brisklet {

void replyJson(httplib::Response& response, int status, const nlohmann::json& body);
void replyError(httplib::Response& response, int status, std::string_view message);  // {"error": …}

// The body as a JSON object, or no value (after answering 400) when it is not one.
std::optional<nlohmann::json> readJsonObject(const httplib::Request& request,
                                             httplib::Response& response);
// The text member `key` of a JSON object body, or no value (after answering 400).
std::optional<std::string> readJsonText(const httplib::Request& request,
                                        httplib::Response& response, const std::string& key);

}  // namespace brisklet
