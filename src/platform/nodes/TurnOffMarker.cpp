/*
 * Drops the Renderer found on its own object at creation; without one, nothing changes.
 */
#include "platform/nodes/TurnOffMarker.h"

#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

void TurnOffMarker::onCreate() {
    if (auto* own = getComponent<Renderer>()) object().removeComponent(*own);
}

}  // namespace brisklet
