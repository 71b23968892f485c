#pragma once
// Reading one content file under the asset root into its record, the same way for every kind:
// read the file, parse it, bind the record; whatever fails is one line in the developer log,
// "<what>: <the file and the reason>; <what is used instead>", and the caller gets the error.

#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"

namespace brisklet {

class Storage;

// Where content files come from (the storage server and the asset root), and where their
// faults are told.
struct ContentSource {
    const Storage& storage;
    Log& log;
    std::string assetRoot;
};

struct ContentFile {
    std::string_view what;              // how the log names the kind: "Map places"
    std::string path;                   // the whole path
    std::string_view fallback;          // what is used instead: "the defaults are used"
    bool missingGivesDefaults = false;  // a file that is not there is no fault: no log line
};

// Logs "<what>: <path>: <reason>; <fallback>" (a file whose record breaks a content rule).
void reportContentProblem(Log& log, const ContentFile& file, std::string_view reason);

// The file's text, or why there is none (logged unless it is missing and that gives defaults).
Result<std::string> readContentText(const ContentSource& source, const ContentFile& file);

template <JsonRecord R>
Result<R> readContentFile(const ContentSource& source, const ContentFile& file,
                          BindRules rules = BindRules::AnyCaseStrict) {
    TRY(const std::string text, readContentText(source, file));
    Result<R> record = readJsonRecord<R>(text, rules);
    if (!record.ok()) reportContentProblem(source.log, file, record.error());
    return record;
}

}  // namespace brisklet
