#pragma once
// The scenes the app loads by name.

#include <string>
#include <string_view>

namespace brisklet::scenes {

inline constexpr std::string_view kTitle = "preview2_title";
inline constexpr std::string_view kTopMenu = "AR_schoool_preview_topmenu";
inline constexpr std::string_view kMenuV1a = "AR_schoool_preview_v1a";
inline constexpr std::string_view kMenuV1b = "AR_schoool_preview_v1b";
inline constexpr std::string_view kMenuV1c = "AR_schoool_preview_v1c";
inline constexpr std::string_view kMenuLesson = "AR_schoool_preview_lesson";
inline constexpr std::string_view kCameraHint = "AR_schoool_preview_camerahint";
inline constexpr std::string_view kPackagePrefix = "AR_schoool_preview_";  // + package folder

inline std::string packageScene(std::string_view folder) {  // the AR scene of a package
    return std::string(kPackagePrefix) + std::string(folder);
}

}  // namespace brisklet::scenes
