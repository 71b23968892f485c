#pragma once
// The video overlay player's seek bar: the bar the learner drags, and the progress bar with
// its fill; every frame both follow the player.

#include "media/OverlaySeek.h"
#include "media/VideoRoot.h"

namespace brisklet {

class VideoSeek : public ComponentOf<VideoSeek>, public OverlaySeekBar {
public:
    static constexpr std::string_view kTypeName = "VideoSeek";

    Ref<VideoRoot> videoCtrl;

    void seekTime();
    void onLateFrame() override;
    void fields(Fields& f) override;
};

}  // namespace brisklet
