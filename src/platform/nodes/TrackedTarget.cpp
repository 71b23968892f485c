/*
 * Holds the last known status and corners of one target and tells listeners on its own object when
 * the status changes. onCreate() registers the component with ImageTracker, which then drives it
 * through setStatus().
 */
#include "platform/nodes/TrackedTarget.h"

#include "platform/engine/Engine.h"
#include "platform/nodes/ImageTracker.h"

namespace brisklet {

// Only the name is carried over, so a copy starts unbound and is matched by name when it is
// adopted.
TrackedTarget::TrackedTarget(const TrackedTarget& other)
    : ComponentOf<TrackedTarget>(other), trackableName(other.trackableName) {}

void TrackedTarget::setStatus(TargetStatus status, const CameraQuad& corners) {
    // Stored before the early return, so the corners follow a moving page while its status stays
    // the same.
    m_corners = corners;
    if (status == m_status) return;
    m_status = status;
    // A listener may change what is on the object; walk a copy.
    auto components = object().components();
    // A component removed by an earlier listener is still in the copy, hence the alive() test.
    for (auto& c : components)
        if (auto* listener = dynamic_cast<TargetStatusListener*>(c.get()); listener && c->alive())
            listener->onTargetStatus(status);
}

void TrackedTarget::onCreate() { engine().require<ImageTracker>().adopt(*this); }

void TrackedTarget::fields(Fields& f) {
    f.value("trackableName", trackableName);
    f.valueJson("targetId", m_target ? nlohmann::json(m_target.value) : nlohmann::json(nullptr));
    f.value("status", std::string(targetStatusName(m_status)));
    nlohmann::json corners = nlohmann::json::array();
    for (Vec2 c : m_corners) corners.push_back(c);
    f.valueJson("corners", corners);
}

}  // namespace brisklet
