#pragma once
// The lesson video screen's controller: publishes the player's position for the sentence rows
// (AppState AR_VideoCtrl.videoTime), pauses at the sentence end a row armed (stopTime), cycles
// the caption mode (substate), shows the full-screen caption a row wrote (fullScreenSub), hides
// and shows the video area, and switches to and from the landscape full-screen layout, which
// fills the turned screen with the video and gives every object back its place on leaving. It
// controls the player it is given; someone else loads the file. On an audio page's lesson panel
// it is given the page's sound instead (scrAudio) and controls that the same way.

#include <optional>
#include <string_view>

#include "media/LessonMedia.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/AudioSource.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class AR_VideoCtrl : public ComponentOf<AR_VideoCtrl> {
public:
    static constexpr std::string_view kTypeName = "AR_VideoCtrl";

    // The normal layout, with the video area shown and hidden (hideVideo switches between them).
    struct AreaLayout {
        Vec2 video;     // UIVideo anchored position
        Vec2 controls;  // UICtrlRoot anchored position
        Vec2 list;      // UILessonField anchored position
        Vec2 listSize;  // UILessonField size
    };
    static constexpr AreaLayout kVideoShown{{0, 430}, {-350, 220}, {0, 130}, {700, 760}};
    static constexpr AreaLayout kVideoHidden{{0, 840}, {-350, 630}, {0, 540}, {700, 1170}};
    static constexpr Vec2 kVideoSize{720, 440};
    static constexpr int kCaptionFontSize = 40;  // the full-screen caption's largest
    // 14 sp, the full-screen caption's least size, in the screen's pixels: 1 sp is 1/160 inch,
    // and the 1080 pixels across the phone give 14.4 a millimetre (a 130-pixel touch target is
    // 9 mm).
    static constexpr float kCaptionSmallestPixels = 32;
    static constexpr int kCaptionLines = 2;  // before the font shrinks below its largest

    Ref<VideoPlayer> scrMedia;
    Ref<AudioSource> scrAudio;  // what plays when there is no video player: an audio page's sound
    bool m_bFinish = false;
    // The position, the sentence stop, the caption mode and the caption text are app state.
    bool isplay = false;
    float videoDuration = 0;
    Ref<ScreenObject> Timeline;
    Ref<ScreenObject> TimelineCtrl;
    Ref<ScreenObject> LessonScrollbar;
    Ref<ScreenObject> UILessonField;
    Ref<ScreenObject> UIVideo;
    Ref<ScreenObject> UICtrlRoot;
    Ref<ScreenObject> UIHideButton;
    bool isFullscreen = false;
    Ref<ScreenObject> fullScreenSubObj;
    Ref<ScreenObject> fullScreenSubBGObj;

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onDestroy() override;  // a screen left in full screen gives the upright screen back

    void OnEnd();  // the player's end-of-video notification

    void playVideo();
    void pauseVideo();
    void ccState();
    void seekTime();
    void hideVideo();
    void fullScreen();
    void quickSeek() {}

    void fields(Fields& f) override;

    LessonMedia media() const { return {scrMedia.get(), scrAudio.get()}; }

private:
    // Where the video area and the controls were before full screen, given back on leaving.
    struct Placement {
        Vec2 videoPosition, videoSize, controlsPosition;
        Vec3 videoScale, controlsScale;
    };

    // The room the scene gave the caption's strip, the strip's margins around the label, and its
    // lower edge, taken when the caption is first fitted.
    struct CaptionRoom {
        Vec2 size, inset;
        float bottom;
    };

    Routine Resetbar();
    void showCaption();
    void fitCaption(Text& label);
    void enterFullScreen();
    void leaveFullScreen();
    void play();  // asks the player to play when it can take the request

    std::optional<Placement> m_normalPlacement;
    std::optional<CaptionRoom> m_captionRoom;
    float m_captionScale = 0;  // the screen's scale the caption was fitted at
};

}  // namespace brisklet
