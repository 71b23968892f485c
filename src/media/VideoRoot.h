#pragma once
// The video overlay player's state: the time read-out, showing and hiding the panel, and the
// reload of a video that the player has dropped.

#include <string>

#include "platform/engine/Widgets.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class VideoRoot : public ComponentOf<VideoRoot> {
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
    Ref<ScreenObject> MyMask;
    std::string MyLink;
    Ref<Text> MyTime;
    Ref<ScreenObject> VideoPlayerRoot;

    void onStart() override;
    void onFrame() override;
    void VideoReLoad();
    void SetVideoMgn() { isVideoLoad = true; }
    void UnSetVideoMgn() { isVideoLoad = false; }
    void SetRect(ScreenObject* nowRect, float left, float top, float right, float bottom);
    void ShowUI();
    void HideUI();
    void fields(Fields& f) override;

private:
    Routine PauseVideo();
    Routine ReMask();
};

// Sets a rectangle's offsets as insets from the edges of its anchor area.
void setRectInsets(ScreenObject& rect, float left, float top, float right, float bottom);

}  // namespace brisklet
