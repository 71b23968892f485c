/*
 * Passes the target's status on to what is drawn, hit or laid out below it: onStart() applies the
 * status reached before the handler began, onTargetStatus() each later change.
 */
#include "platform/nodes/FoundLostHandler.h"

#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

void FoundLostHandler::onStart() {
    const auto* target = getComponent<TrackedTarget>();
    // An object without a TrackedTarget counts as not found.
    show(target && target->isFound());
}

void FoundLostHandler::onTargetStatus(TargetStatus status) {
    show(status != TargetStatus::NotFound);
}

void FoundLostHandler::show(bool found) {
    for (auto* r : object().getComponentsInChildren<Renderer>()) r->setEnabled(found);
    for (auto* c : object().getComponentsInChildren<Collider>()) c->setEnabled(found);
    for (auto* c : object().getComponentsInChildren<Canvas>()) c->setEnabled(found);
}

}  // namespace brisklet
