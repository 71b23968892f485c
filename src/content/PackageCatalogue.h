#pragma once
// A course menu's package catalogue, from a file under the asset root (the format is in
// docs/content-catalogue.md): one entry per package button, in order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentFile.h"

namespace brisklet {

struct PackageEntry {
    std::string name;          // the button's title
    std::string folder;        // a plain name: the installed folder and the AR scene's suffix
    std::string zipFile;       // the ZIP on the servers, without ".zip"
    std::int64_t zipSize = 0;  // exact bytes of a complete download
    float sizeMB = 0;          // as shown to the learner
};

struct PackageCatalogue {
    std::optional<std::string> title;  // the course menu's name; absent: the menu's own
    std::vector<PackageEntry> packages;
};

// A name that stays inside its parent folder: not empty, not "." or "..", no "/" or "\".
bool isPlainName(std::string_view name);

// The catalogue at AssetRoot/`catalogue`; entries that are wrong are left out, each with a log
// line. Empty (and logged) when the file is missing, cannot be read or has no "packages" list;
// a title that is not a text is absent.
PackageCatalogue readPackageCatalogue(const ContentSource& source, const std::string& catalogue);

}  // namespace brisklet
