#pragma once
// The three folders the app stores under and reads from. Each is an absolute path without a
// trailing "/", so that the app can join names onto it with a plain "/" + name.

#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

struct StorageRoots {
    std::string dataRoot;     // private, writable; installed packages and the help flag file
    std::string assetRoot;    // files packaged with the app, read through the fetch service
    std::string appDataRoot;  // where the installed app itself lies

    bool operator==(const StorageRoots&) const = default;
};

std::string rootFromUser(std::string_view given);  // absolute; one trailing "/" dropped
std::string defaultDataHome();  // $XDG_DATA_HOME or ~/.local/share, then /brisklet-ar
StorageRoots defaultStorageRoots(std::string_view assetRoot);  // data and app under the home

class Storage;
Result<> createStorageRoots(Storage& storage, const StorageRoots& roots);  // data and app folders

}  // namespace brisklet
