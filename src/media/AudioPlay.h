#pragma once
// The audio overlay player's play/pause button: plays or pauses the source in every case.

#include <string>

#include "media/AudioRoot.h"

namespace brisklet {

class AudioPlay : public ComponentOf<AudioPlay> {
public:
    static constexpr std::string_view kTypeName = "AudioPlay";

    Ref<AudioRoot> audioCtrl;
    Ref<ScreenObject> PlayAudioBtn;
    std::string PlayBtn = "play";
    std::string PauseBtn = "pause";

    void onFrame() override;
    void playAudio();
    void fields(Fields& f) override;
};

}  // namespace brisklet
