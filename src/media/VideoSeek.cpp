#include "media/VideoSeek.h"

namespace brisklet {

void VideoSeek::seekTime() {
    VideoRoot* ctrl = videoCtrl.get();
    VideoPlayer* player = ctrl ? ctrl->scrMedia.get() : nullptr;
    if (!player) return;
    ctrl->stopTime = 0;
    const float d = static_cast<float>(player->durationMs());
    player->seek(static_cast<int>(draggedValue() * d));
}

void VideoSeek::onLateFrame() {
    VideoRoot* ctrl = videoCtrl.get();
    if (ctrl && ctrl->isVideoLoad) showProgress(ctrl->videoTime / ctrl->videoDuration);
}

void VideoSeek::fields(Fields& f) {
    f.ref("videoCtrl", videoCtrl);
    seekBarFields(f);
}

}  // namespace brisklet
