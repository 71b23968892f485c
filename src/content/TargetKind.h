#pragma once
// Which page is an audio page: its trackable name is exactly 7 characters with a lower-case "r"
// at index 5 (P0001r1); every other page is a video page. The app, the package builder and the
// demo content all follow this one rule.

#include <string_view>

namespace brisklet {

inline bool isAudioTarget(std::string_view trackableName) {
    return trackableName.size() == 7 && trackableName[5] == 'r';
}

}  // namespace brisklet
