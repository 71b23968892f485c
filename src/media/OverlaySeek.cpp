#include "media/OverlaySeek.h"

#include "platform/engine/Widgets.h"

namespace brisklet {

float OverlaySeekBar::draggedValue() const {
    auto* bar = TimelineCtrl ? TimelineCtrl->getComponent<Scrollbar>() : nullptr;
    return bar ? bar->value() : 0.0f;
}

void OverlaySeekBar::showProgress(float fraction) {
    ScreenObject* timeline = Timeline.get();
    auto* bar = timeline ? timeline->getComponent<Scrollbar>() : nullptr;
    if (!bar) return;
    bar->setValue(fraction);
    const float v = bar->value();
    if (ScreenObject* playbar = Playbar.get(); playbar && playbar->hasRect() && timeline->hasRect())
        playbar->setSize({v * timeline->size().x, playbar->size().y});
    // Without notifying: only the learner's own moves of the thumb seek.
    if (auto* seek = TimelineCtrl ? TimelineCtrl->getComponent<Scrollbar>() : nullptr)
        seek->setValueWithoutNotify(v);
}

void OverlaySeekBar::seekBarFields(Fields& f) {
    f.ref("TimelineCtrl", TimelineCtrl);
    f.ref("Timeline", Timeline);
    f.ref("Playbar", Playbar);
}

}  // namespace brisklet
