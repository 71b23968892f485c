#pragma once
// Turns what the app hands the video player into a file to open: a "file://" locator or a
// plain absolute path as it stands, a bare file name inside the folder of packaged videos.
// Anything else (another scheme, a relative path, a ".." step) is refused, so a name that
// comes with downloaded content can neither reach the network nor climb out of its folder.

#include <filesystem>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

// The file for `locator`, or why it is refused.
Result<std::filesystem::path> resolveVideoLocator(std::string_view locator,
                                                  const std::filesystem::path& packagedVideos);

}  // namespace brisklet
