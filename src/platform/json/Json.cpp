#include "platform/json/Json.h"

#include <algorithm>

namespace brisklet {

namespace {

// Whether arrays and objects nest deeper than kMaxJsonDepth anywhere in the text, brackets in
// strings aside. A malformed text is left for the parser to refuse.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (depth++ >= kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            depth = std::max(0, depth - 1);
        }
    }
    return false;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Result<Json> parseJson(std::string_view text) {
    // The parser takes a NUL byte for the end of input; JSON allows none anywhere.
    if (const auto nul = text.find('\0'); nul != text.npos) {
        return Error{"JSON text holds a NUL byte at offset " + std::to_string(nul)};
    }
    // Deep texts are refused before parsing, which keeps the recursive copy, compare and dump
    // of a parsed value within the stack. (A parser callback could refuse them as they open, but
    // the parser then scans each array again for discarded values at every object's end, which
    // takes a list of 50,000 objects seconds.)
    if (nestsTooDeep(text))
        return Error{"JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        return Error{e.what()};
    }
}

Result<Json> parseJsonObject(std::string_view text) {
    TRY(Json value, parseJson(text));
    if (!value.is_object())
        return Error{std::string("JSON root is ") + value.type_name() + ", not an object"};
    return value;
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
