#pragma once
// Binds a group of image targets placed in the scene ahead of time: in the frame after it
// starts, every direct child that is a target (a trackable name and a first child carrying an
// `AR_Camera_temp`) gets its media names written into that controller; an audio group
// (`isVideo` false) also fetches each target's sound from the packaged assets, one after the
// other, and puts it into the media surface's audio source. A child outside that layout, or
// with a name that is not a plain file name, is logged and skipped.

#include <string>
#include <vector>

#include "platform/audio/AudioServer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

class AR_Camera_temp;

class ImageTargetRoot : public ComponentOf<ImageTargetRoot> {
public:
    static constexpr std::string_view kTypeName = "ImageTargetRoot";

    std::vector<Ref<ScreenObject>> ImageTargets;
    std::vector<std::string> ImageTargetsName;
    std::vector<std::string> videoName;   // folderNum/name.mp4
    std::vector<std::string> lessonName;  // name.json
    std::vector<ClipId> lessonClip;       // audio group only; kept while this binder lives
    std::string folderNum;
    bool isVideo = true;

    void onStart() override;  // starts the binding routine
    void fields(Fields& f) override;

private:
    Routine bindTargets();
    std::vector<Ref<AR_Camera_temp>> collectTargets();
};

}  // namespace brisklet
