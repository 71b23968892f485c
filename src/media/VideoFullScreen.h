#pragma once
// Marks the lesson video screen's full-screen button; its hooks do nothing.

#include <string_view>

#include "platform/engine/Component.h"

namespace brisklet {

class VideoFullScreen : public ComponentOf<VideoFullScreen> {
public:
    static constexpr std::string_view kTypeName = "VideoFullScreen";
};

}  // namespace brisklet
