#include "platform/json/Json.h"

#include <algorithm>

namespace brisklet {

namespace {

struct TooDeep {};

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

}  // namespace

JsonParse parseJson(std::string_view text) {
    // The parser takes a NUL byte for the end of input; JSON allows none anywhere.
    if (const auto nul = text.find('\0'); nul != text.npos) {
        return {nullptr, "JSON text holds a NUL byte at offset " + std::to_string(nul)};
    }
    // The callback sees every nesting level as it opens; refusing deep texts here keeps the
    // recursive copy, compare and dump of a parsed value within the stack.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start ||
            event == Json::parse_event_t::array_start) {
            if (depth >= kMaxJsonDepth) throw TooDeep{};
        }
        return true;
    };
    try {
        return {Json::parse(text, limitDepth), {}};
    } catch (const Json::exception& e) {
        return {nullptr, e.what()};
    } catch (const TooDeep&) {
        return {nullptr, "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
}

JsonParse parseJsonObject(std::string_view text) {
    JsonParse parsed = parseJson(text);
    if (parsed.ok() && !parsed.value.is_object()) {
        return {nullptr,
                std::string("JSON root is ") + parsed.value.type_name() + ", not an object"};
    }
    return parsed;
}

std::string writeJson(const Json& value) {
    // Text that is not valid UTF-8 is written with replacement characters rather than refused.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> memberText(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) return std::nullopt;
    return member->is_string() ? member->get<std::string>() : writeJson(*member);
}

const Json* JsonBinder::findKey(std::string_view key) const {
    if (m_object == nullptr) return nullptr;
    if (auto exact = m_object->find(key); exact != m_object->end()) return &*exact;
    if (m_rules != BindRules::AnyCaseStrict) return nullptr;
    for (const auto& [name, value] : m_object->items()) {
        if (equalsIgnoringAsciiCase(name, key)) return &value;
    }
    return nullptr;
}

std::string JsonBinder::describe(const Json& value) const {
    return value.is_number() ? "the number " + value.dump() : value.type_name();
}

}  // namespace brisklet
