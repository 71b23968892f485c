#pragma once
// What the camera hint shows, from AssetRoot/camerahint.json; a missing key keeps its default.

#include <string>

#include "content/ContentFile.h"

namespace brisklet {

struct CameraHintContent {
    std::string lessonFile = "hint/lesson.json";  // relative to the asset root
    std::string video = "hint.mp4";               // a packaged video's name
};

template <class Visit>
void visitJsonFields(CameraHintContent& r, Visit&& field) {
    field("lessonFile", r.lessonFile);
    field("video", r.video);
}

// The defaults when the file is missing (silently), cannot be read or does not bind.
CameraHintContent readCameraHintContent(const ContentSource& source);

}  // namespace brisklet
