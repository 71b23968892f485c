#pragma once
// Decides every frame which overlay player is on screen: the video or the audio overlay while
// the page that last opened its media is in view (its surface's renderer is enabled) or the
// player lock is set; otherwise neither, and `MyButtom` with the own image instead.

#include <vector>

#include "media/AudioRoot.h"
#include "media/VideoRoot.h"
#include "platform/engine/Component.h"

namespace brisklet {

class ARViewCamera : public ComponentOf<ARViewCamera> {
public:
    static constexpr std::string_view kTypeName = "ARViewCamera";

    std::vector<Ref<ScreenObject>> AllARMovie{1};  // the first entry is the current media surface
    bool isVideo = false;
    Ref<ScreenObject> MyButtom;
    Ref<VideoRoot> MyVideo;
    Ref<AudioRoot> MyAudio;

    void onFrame() override;
    void fields(Fields& f) override;

    // Makes `surface` the current media surface (the first entry of AllARMovie).
    void setCurrent(ScreenObject& surface, bool video);

private:
    bool mediaOnScreen() const;
};

}  // namespace brisklet
