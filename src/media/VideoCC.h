#pragma once
// Marks the lesson video screen's caption-mode button; its hooks do nothing.

#include <string_view>

#include "platform/engine/Component.h"

namespace brisklet {

class VideoCC : public ComponentOf<VideoCC> {
public:
    static constexpr std::string_view kTypeName = "VideoCC";
};

}  // namespace brisklet
