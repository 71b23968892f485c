#pragma once
// Pictures from files (PNG, JPEG) as textures, for the pictures a scene shows.

#include <string>

#include "platform/base/Texture.h"

namespace brisklet {

class Log;

struct TextureRead {
    TexturePtr texture;  // null when the file cannot be read or its picture is refused
    std::string error;   // why
};

TextureRead readTexture(const std::string& path);
TexturePtr loadTexture(const std::string& path, Log& log);  // null, with a log line, when it cannot

}  // namespace brisklet
