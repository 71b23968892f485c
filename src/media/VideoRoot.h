#pragma once
// The video overlay player's state: the time read-out, showing and hiding the panel, and the
// reload of a video that the player has dropped.

#include <string>

#include "media/OverlayRoot.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class VideoRoot : public OverlayRoot<VideoRoot> {
public:
    static constexpr std::string_view kTypeName = "VideoRoot";

    Ref<VideoPlayer> scrMedia;
    bool isVideoLoad = false;
    bool isFullScreen = false;
    bool isShowVideo = true;
    std::int32_t subState = 0;
    std::int32_t lastsubstate = 0;
    float videoTime = 0;
    float lastvideoTime = 0;
    float stopTime = 0;
    float videoDuration = 0;
    bool isRestart = false;
    std::string MyLink;
    Ref<Text> MyTime;
    Ref<ScreenObject> VideoPlayerRoot;

    void onStart() override;
    void onFrame() override;
    void VideoReLoad();
    void SetVideoMgn() { isVideoLoad = true; }
    void UnSetVideoMgn() { isVideoLoad = false; }
    void SetRect(ScreenObject* nowRect, float left, float top, float right, float bottom);
    ScreenObject* panel() const { return VideoPlayerRoot.get(); }  // ShowUI and HideUI's
    void fields(Fields& f) override;

private:
    Routine PauseVideo();
};

// Sets a rectangle's offsets as insets from the edges of its anchor area.
void setRectInsets(ScreenObject& rect, float left, float top, float right, float bottom);

}  // namespace brisklet
