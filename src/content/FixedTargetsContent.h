#pragma once
// The pages of the fixed targets scene, from AssetRoot/fixed_targets.json: the package whose
// dataset is tracked and its video and audio pages.

#include <string>
#include <vector>

#include "content/ContentFile.h"

namespace brisklet {

struct FixedTargetsContent {
    std::string folderNum;
    std::vector<std::string> video;
    std::vector<std::string> audio;
};

template <class Visit>
void visitJsonFields(FixedTargetsContent& r, Visit&& field) {
    field("folderNum", r.folderNum);
    field("video", r.video);
    field("audio", r.audio);
}

// An error (and a log line) when the file is missing, cannot be read or does not bind: the scene
// then has no pages at all.
Result<FixedTargetsContent> readFixedTargetsContent(const ContentSource& source);

}  // namespace brisklet
