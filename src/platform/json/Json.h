#pragma once
// JSON text in and out, and binding of parsed objects to plain records by key name.
//
// Parsing never throws: a text that does not parse, nests deeper than kMaxJsonDepth or (for
// parseJsonObject) has a root other than an object gives an error with the parser's message.
//
// Declaring a record: a plain struct plus one free function `visitJsonFields` next to it (found
// by argument-dependent lookup) that names each field once, with its key:
//
//     struct FileListData {
//         std::optional<std::string> name;
//         std::int64_t size = 0;
//     };
//     template <class Visit>
//     void visitJsonFields(FileListData& r, Visit&& field) {
//         field("name", r.name);
//         field("size", r.size);
//     }
//
//     Result<FileList> list = readJsonRecord<FileList>(text, BindRules::ExactKeys);
//
// Field types: std::string, bool, std::int32_t, std::int64_t, float, double, Json (any value,
// kept as it is), std::vector<T>, nested records, and std::optional of any of them (null gives
// absent). A plain std::string or std::vector takes null as empty. A missing key leaves the field
// as the record's initialiser left it.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet {

using Json = nlohmann::json;

inline constexpr int kMaxJsonDepth = 512;  // deeper texts are refused, so nothing recurses too far

Result<Json> parseJson(std::string_view text);        // any JSON value at the root
Result<Json> parseJsonObject(std::string_view text);  // the root must be an object
std::string writeJson(const Json& value);             // compact: no spaces, no line breaks
// A member read as text: a string as it is, another value as its JSON text; absent when the
// member is missing or null, or `object` is no object.
std::optional<std::string> memberText(const Json& object, std::string_view key);

// How keys are matched and values are checked while binding.
enum class BindRules {
    // Keys match exactly. A value of another type (null included) leaves its field empty, as a
    // missing key does; binding never fails.
    ExactKeys,
    // Keys match exactly, else ignoring ASCII case. Values must have the field's type: a string
    // field takes a string or null, an int32 field an integer in range (never null), an optional
    // integer an integer or null, a float field any number, a bool only true or false, a list an
    // array or null. Any other value fails the whole bind.
    AnyCaseStrict,
};

class JsonBinder;

template <class R>
concept JsonRecord = requires(R& record, JsonBinder& binder) {
    visitJsonFields(record, binder);
};

// Walks one record tree; the first value that breaks the rules ends the walk with a message
// that names its path (for example "Modules[0].Sentences[2].MtcBegin").
class JsonBinder {
public:
    explicit JsonBinder(BindRules rules) : m_rules(rules) {}

    template <class T>
    Result<> bind(const Json& value, T& out);  // the first value that broke the rules, if any

    template <class T>
    void operator()(std::string_view key, T& field);  // one field of the current object

private:
    const Json* findKey(std::string_view key) const;
    std::string describe(const Json& value) const;  // "null", "a string", ...

    template <class T>
    void bindOrEmpty(const Json& value, T& out);  // a wrong type fails or empties, by the rules
    template <class T>
    bool tryBind(const Json& value, T& out);  // false when the value has the wrong type
    template <class T>
    static constexpr std::string_view expected();

    BindRules m_rules;
    const Json* m_object = nullptr;  // the object whose fields are being visited
    std::string m_path;
    std::string m_error;
};

// Binds an object to a new record, or says why the rules refuse it.
template <JsonRecord R>
Result<R> bindJsonRecord(const Json& object, BindRules rules) {
    R record{};
    TRY_VOID(JsonBinder(rules).bind(object, record));
    return record;
}

// Parses a text whose root is an object and binds it.
template <JsonRecord R>
Result<R> readJsonRecord(std::string_view text, BindRules rules) {
    TRY(const Json object, parseJsonObject(text));
    return bindJsonRecord<R>(object, rules);
}

// ---- implementation ----

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
}  // namespace detail

template <class T>
Result<> JsonBinder::bind(const Json& value, T& out) {
    if (m_error.empty()) bindOrEmpty(value, out);
    if (!m_error.empty()) return Error{m_error};
    return {};
}

template <class T>
void JsonBinder::operator()(std::string_view key, T& field) {
    if (!m_error.empty()) return;
    const Json* value = findKey(key);
    if (value == nullptr) return;
    const std::size_t pathLength = m_path.size();
    if (pathLength > 0) m_path += '.';
    m_path += key;
    bindOrEmpty(*value, field);
    if (m_error.empty()) m_path.resize(pathLength);
}

template <class T>
void JsonBinder::bindOrEmpty(const Json& value, T& out) {
    if (tryBind(value, out)) return;
    if (m_rules == BindRules::AnyCaseStrict) {
        m_error = (m_path.empty() ? std::string("record") : m_path) + ": expected " +
                  std::string(expected<T>()) + ", got " + describe(value);
    } else {
        out = T{};
    }
}

template <class T>
bool JsonBinder::tryBind(const Json& value, T& out) {
    if constexpr (detail::IsOptional<T>::value) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!tryBind(value, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        out.clear();
        if (value.is_null()) return true;
        if (!value.is_array()) return false;
        out.reserve(value.size());
        const std::size_t pathLength = m_path.size();
        for (std::size_t i = 0; i < value.size() && m_error.empty(); ++i) {
            m_path += '[';
            m_path += std::to_string(i);
            m_path += ']';
            bindOrEmpty(value[i], out.emplace_back());
            if (m_error.empty()) m_path.resize(pathLength);
        }
        return true;
    } else if constexpr (std::is_same_v<T, Json>) {
        out = value;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) return false;
        out = value.get<T>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_signed_v<T> && sizeof(T) >= 4, "integer fields are int32 or int64");
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return false;
        } else if (!value.is_number_integer() ||
                   value.get<std::int64_t>() < std::numeric_limits<T>::min() ||
                   value.get<std::int64_t>() > std::numeric_limits<T>::max()) {
            return false;
        }
        out = static_cast<T>(value.get<std::int64_t>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string() && !value.is_null()) return false;
        out = value.is_string() ? value.get<std::string>() : std::string();
        return true;
    } else {
        static_assert(JsonRecord<T>, "a field must be a supported value type or a record");
        if (!value.is_object()) return false;
        const Json* outer = std::exchange(m_object, &value);
        visitJsonFields(out, *this);
        m_object = outer;
        return true;
    }
}

template <class T>
constexpr std::string_view JsonBinder::expected() {
    if constexpr (detail::IsOptional<T>::value) {
        return expected<typename T::value_type>();
    } else if constexpr (detail::IsVector<T>::value) {
        return "an array";
    } else if constexpr (std::is_same_v<T, Json>) {
        return "any value";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "true or false";
    } else if constexpr (std::is_floating_point_v<T>) {
        return "a number";
    } else if constexpr (std::is_integral_v<T>) {
        return sizeof(T) == 4 ? "a 32-bit integer" : "a 64-bit integer";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a string";
    } else {
        return "an object";
    }
}

}  // namespace brisklet
