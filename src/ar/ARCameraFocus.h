#pragma once
// Asks the camera for continuous autofocus on every new first touch.

#include "platform/engine/Component.h"

namespace brisklet {

class Engine;

class ARCameraFocus : public ComponentOf<ARCameraFocus> {
public:
    static constexpr std::string_view kTypeName = "ARCameraFocus";

    void onFrame() override;

    // The tap-to-focus rule, shared with the dataset loader: only in the frame in which the
    // first finger goes down; a second finger or a held one asks nothing.
    static void focusOnNewTouch(Engine& engine);
};

}  // namespace brisklet
