#pragma once
// The audio overlay player's seek bar: whole-second seeks, and the progress bar.

#include "media/AudioRoot.h"
#include "media/OverlaySeek.h"

namespace brisklet {

class AudioSeek : public ComponentOf<AudioSeek>, public OverlaySeekBar {
public:
    static constexpr std::string_view kTypeName = "AudioSeek";

    Ref<AudioRoot> audioCtrl;

    void seekTime();
    void onLateFrame() override;
    void fields(Fields& f) override;
};

}  // namespace brisklet
