#pragma once
// The audio overlay player's state: the read-out over an audio source, showing and hiding the
// panel, and the rewind at the end of a clip.

#include "media/OverlayRoot.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/AudioSource.h"

namespace brisklet {

class AudioRoot : public OverlayRoot<AudioRoot> {
public:
    static constexpr std::string_view kTypeName = "AudioRoot";

    Ref<AudioSource> source;
    bool isAudioLoad = false;
    std::int32_t subState = 0;
    std::int32_t lastsubstate = 0;
    float audioTime = 0;
    float lastaudioTime = 0;
    float stopTime = 0;
    float audioDuration = 0;
    Ref<Text> MyTime;
    Ref<ScreenObject> AudioPlayerRoot;

    void onStart() override;
    void onFrame() override;
    void SetAudioMgn(AudioSource& nowSource);
    void SetRect(ScreenObject* nowRect, float left, float top, float right, float bottom);
    ScreenObject* panel() const { return AudioPlayerRoot.get(); }  // ShowUI and HideUI's
    void fields(Fields& f) override;
};

}  // namespace brisklet
