#pragma once
// Names the parts of the lesson video screen's video area for the scene; nothing reads them and
// its hooks do nothing.

#include <string_view>

#include "platform/engine/Component.h"

namespace brisklet {

class VideoLayout : public ComponentOf<VideoLayout> {
public:
    static constexpr std::string_view kTypeName = "VideoLayout";

    Ref<ScreenObject> VideoScreen;
    Ref<ScreenObject> VideoTimeLine;
    Ref<ScreenObject> VideoPlayBtn;

    void fields(Fields& f) override;
};

}  // namespace brisklet
