/*
 * Binds lesson text to the record tree and writes the tree back, with visitJsonFields as the one
 * list of keys for both.
 */
#include "content/LessonRecords.h"

#include "platform/json/Json.h"

namespace brisklet {

namespace {

// Writes a record tree through the same field lists the binder reads.
struct JsonWriter {
    Json& out;

    template <class T>
    void operator()(std::string_view key, T& value) {
        out[std::string(key)] = write(value);
    }

    // Recurses by type, unwrapping an optional first: a list without a value becomes null, an
    // empty one []. The reference is not const because visitJsonFields takes its record that way.
    template <class T>
    static Json write(T& value) {
        if constexpr (detail::IsOptional<T>::value) {
            return value ? write(*value) : Json(nullptr);
        } else if constexpr (detail::IsVector<T>::value) {
            Json list = Json::array();
            for (auto& element : value) list.push_back(write(element));
            return list;
        } else if constexpr (JsonRecord<T>) {
            Json object = Json::object();
            // Each nested record gets its own writer, so its keys land in its own object.
            JsonWriter writer{object};
            visitJsonFields(value, writer);
            return object;
        } else {
            return Json(value);
        }
    }
};

}  // namespace

Result<AllLessonInfo> bindLessonFile(std::string_view text) {
    return readJsonRecord<AllLessonInfo>(text, BindRules::AnyCaseStrict);
}

Json lessonToJson(AllLessonInfo& lesson) { return JsonWriter::write(lesson); }

}  // namespace brisklet
