#pragma once
// Pictures from files (PNG, JPEG) as textures, for the pictures a scene shows.

#include <string>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"

namespace brisklet {

class Log;

Result<TexturePtr> readTexture(const std::string& path);    // fails when unreadable or refused
TexturePtr loadTexture(const std::string& path, Log& log);  // null, with a log line, when it cannot

}  // namespace brisklet
