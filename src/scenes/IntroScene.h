#pragma once
// "school_intro": the school's intro screen, one player switched between the two packaged
// intro videos "I001.mp4" and "I002.mp4".

#include <string_view>

namespace brisklet {

class Engine;

inline constexpr std::string_view kIntroScene = "school_intro";
void registerIntroScene(Engine& engine);

}  // namespace brisklet
