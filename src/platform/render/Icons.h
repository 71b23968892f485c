#pragma once
// The app's icons, drawn from SVG files (<folder>/<name>.svg) with librsvg at the size each
// control needs. An icon has one colour, given by what draws it: the file's shapes only say
// where the icon covers, so the set is drawn in black on nothing.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Math.h"
#include "platform/base/Texture.h"

namespace brisklet {

class Log;

std::string iconFolder(std::string_view assetRoot);  // where the packaged assets keep the icons

class IconSet {
public:
    IconSet(Log& log, std::string folder);  // an empty folder has no icons

    // The icon as a size x size picture, white with the icon's coverage as alpha, kept per icon
    // and size. Null for a name without a readable file, which is logged once.
    TexturePtr picture(std::string_view name, int size);

private:
    Log& m_log;
    std::string m_folder;
    std::map<std::pair<std::string, int>, TexturePtr, std::less<>> m_pictures;
    std::set<std::string, std::less<>> m_missing;
};

// An icon drawn in `ink` on `paper` into a square picture of its own, for what shows textures
// only; plain paper when the icon has no file.
TexturePtr iconPicture(IconSet& icons, std::string_view icon, int size, Color ink, Color paper);
// The same on paper of `width` by `height`, the icon as large as it fits and centred.
TexturePtr iconPicture(IconSet& icons, std::string_view icon, int width, int height, Color ink,
                       Color paper);

}  // namespace brisklet
