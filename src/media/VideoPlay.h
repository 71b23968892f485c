#pragma once
// The video overlay player's play/pause button and its icon.

#include <string>

#include "media/VideoRoot.h"

namespace brisklet {

class VideoPlay : public ComponentOf<VideoPlay> {
public:
    static constexpr std::string_view kTypeName = "VideoPlay";

    Ref<VideoRoot> videoCtrl;
    Ref<ScreenObject> PlayVideoBtn;  // its image shows the icon
    std::string PlayBtn = "play";    // icon shown while paused
    std::string PauseBtn = "pause";  // icon shown while playing

    void onFrame() override;
    void playVideo();
    void fields(Fields& f) override;
};

// Sets the icon of an object's image, if it has one and shows another.
void showIcon(ScreenObject* button, const std::string& icon);

}  // namespace brisklet
