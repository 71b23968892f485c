#pragma once
// What the video and audio overlay players' seek bars share: the bar the learner drags
// (`TimelineCtrl`), the progress bar (`Timeline`) and its fill (`Playbar`), which follow the
// player every frame.

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

class OverlaySeekBar {
public:
    Ref<ScreenObject> TimelineCtrl;  // the scroll bar the learner drags
    Ref<ScreenObject> Timeline;      // the progress scroll bar and its rectangle
    Ref<ScreenObject> Playbar;       // the filled part, whose width follows the progress

protected:
    float draggedValue() const;  // where the learner put the bar, 0 to 1
    // Sets the progress bar to `fraction`, sizes the fill to the part it covers and puts the
    // dragged bar at the same place, so it follows the player between the learner's moves.
    void showProgress(float fraction);
    void seekBarFields(Fields& f);
};

}  // namespace brisklet
