#pragma once
// Reading one content file under the asset root into its record, the same way for every kind:
// read the file, parse it, bind the record; whatever fails is one line in the developer log,
// "<what>: <the file and the reason>; <what is used instead>", and the caller gets no record.

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"
#include "platform/log/Log.h"

namespace brisklet {

struct ContentFile {
    std::string_view what;              // how the log names the kind: "Map places"
    std::string path;                   // the whole path
    std::string_view fallback;          // what is used instead: "the defaults are used"
    bool missingGivesDefaults = false;  // a file that is not there is no fault: no log line
};

// Logs "<what>: <path>: <reason>; <fallback>" (a file whose record breaks a content rule).
void reportContentProblem(Log& log, const ContentFile& file, std::string_view reason);

// The file's text; absent when it is missing or cannot be read (logged unless missing files
// give the defaults).
std::optional<std::string> readContentText(Log& log, const ContentFile& file);

template <JsonRecord R>
std::optional<R> readContentFile(Log& log, const ContentFile& file,
                                 BindRules rules = BindRules::AnyCaseStrict) {
    const std::optional<std::string> text = readContentText(log, file);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<R> record = readJsonRecord<R>(*text, rules, error);
    if (!record) reportContentProblem(log, file, error);
    return record;
}

}  // namespace brisklet
