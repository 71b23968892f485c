#pragma once
// One SVG icon file drawn as a size x size picture, its view box fitted and centred: white, the
// icon's coverage as alpha. librsvg draws it on the desktop (IconFile.cpp), the browser from the
// same file in the browser (WebIconFile.cpp).

#include <string>
#include <utility>

#include "platform/base/Texture.h"

namespace brisklet {

// The picture, or null and the reason it cannot be drawn.
std::pair<TexturePtr, std::string> rasteriseIcon(const std::string& path, int size);

}  // namespace brisklet
