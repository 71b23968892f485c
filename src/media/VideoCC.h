#pragma once
// The lesson video screen's caption-mode button: its caption names the mode that is on
// (AppState AR_VideoCtrl.substate), so the learner sees what the next press changes.

#include <cstdint>
#include <string_view>

#include "platform/engine/Component.h"

namespace brisklet {

class VideoCC : public ComponentOf<VideoCC> {
public:
    static constexpr std::string_view kTypeName = "VideoCC";

    // The caption of a mode: 0 both languages, 1 English, 2 Chinese; "CC" for any other.
    static std::string_view captionOf(std::int32_t substate);

    void onLateFrame() override;  // after the frame's presses changed the mode
};

}  // namespace brisklet
