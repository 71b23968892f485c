#pragma once
// The persistent preference store: texts by key that outlive the app. Reading never fails (a
// key that was never stored reads as empty); storing may, and says why.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

class PreferenceStore {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    virtual ~PreferenceStore() = default;
    virtual std::string get(std::string_view key) const = 0;  // the stored text; empty when missing
    virtual Result<> set(std::string_view key, std::string value) = 0;  // kept even when not stored
    virtual const Entries& all() const = 0;                             // every entry, by key
};

}  // namespace brisklet
