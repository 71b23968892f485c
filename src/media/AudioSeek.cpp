#include "media/AudioSeek.h"

#include <cmath>

#include "media/VideoSeek.h"

namespace brisklet {

void AudioSeek::seekTime() {
    AudioRoot* ctrl = audioCtrl.get();
    AudioSource* s = ctrl ? ctrl->source.get() : nullptr;
    if (!s) return;
    ctrl->stopTime = 0;
    if (!s->clip()) return;
    float v = scrollbarValue(TimelineCtrl.get());
    s->setTime(std::trunc(v * s->clipLength()));
}

void AudioSeek::onLateFrame() {
    AudioRoot* ctrl = audioCtrl.get();
    if (!ctrl || !ctrl->source || !ctrl->source->clip()) return;
    showProgress(Timeline.get(), Playbar.get(), TimelineCtrl.get(),
                 ctrl->audioTime / ctrl->audioDuration);
}

void AudioSeek::fields(Fields& f) {
    f.ref("audioCtrl", audioCtrl);
    f.ref("TimelineCtrl", TimelineCtrl);
    f.ref("Timeline", Timeline);
    f.ref("Playbar", Playbar);
}

}  // namespace brisklet
