#pragma once
// Pictures from files (PNG, JPEG) as textures, for the pictures a scene shows.

#include <string>

#include "platform/engine/Texture.h"

namespace brisklet {

class Log;

TexturePtr loadTexture(const std::string& path, Log& log);  // null, with a log line, when it cannot

}  // namespace brisklet
