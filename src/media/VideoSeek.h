#pragma once
// The video overlay player's seek bar: the bar the learner drags, and the progress bar with
// its fill; every frame both follow the player.

#include "media/VideoRoot.h"

namespace brisklet {

class VideoSeek : public ComponentOf<VideoSeek> {
public:
    static constexpr std::string_view kTypeName = "VideoSeek";

    Ref<VideoRoot> videoCtrl;
    Ref<ScreenObject> TimelineCtrl;  // the scroll bar the learner drags
    Ref<ScreenObject> Timeline;      // the progress scroll bar and its rectangle
    Ref<ScreenObject> Playbar;       // the filled part, whose width follows the progress

    void seekTime();
    void onLateFrame() override;
    void fields(Fields& f) override;
};

// Sets `timeline`'s scroll bar to fraction, sizes `playbar` to the part it fills and puts the
// seek bar `thumb` at the same place, so it follows the player between the learner's moves.
void showProgress(ScreenObject* timeline, ScreenObject* playbar, ScreenObject* thumb,
                  float fraction);
// The value of an object's scroll bar, 0 when it has none.
float scrollbarValue(ScreenObject* object);

}  // namespace brisklet
