#pragma once
// Starts the camera hint's video once the screen has started, so that the screen's start (which
// pauses a playing player) comes first.

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class CameraHintVideo : public ComponentOf<CameraHintVideo> {
public:
    static constexpr std::string_view kTypeName = "CameraHintVideo";

    Ref<VideoPlayer> scrMedia;
    std::string video;

    void onStart() override;
    void fields(Fields& f) override {
        f.ref("scrMedia", scrMedia);
        f.value("video", video);
    }
};

}  // namespace brisklet
