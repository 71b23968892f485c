#pragma once
// The image-target component: one per printed page the tracker can find, on that page's screen
// object. The image tracker (ImageTracker.h) binds it to a target of an active dataset (by its
// trackable name) and, in phase 1 of every frame, copies that target's status and corners from
// the tracking server's published frame into it, telling the status listeners on the same
// object, such as the found/lost handler, whenever the status changes. Targets placed in a scene
// ahead of time carry one too, with their trackable name set by the scene.

#include <string>

#include "platform/engine/Component.h"
#include "platform/tracking/TrackedFrame.h"

namespace brisklet {

class ImageTracker;

// Implemented by components that react to their target's status (on the target's own object).
class TargetStatusListener {
public:
    virtual ~TargetStatusListener() = default;
    virtual void onTargetStatus(TargetStatus status) = 0;  // called on every change
};

class TrackedTarget : public ComponentOf<TrackedTarget> {
public:
    static constexpr std::string_view kTypeName = "TrackedTarget";

    TrackedTarget() = default;
    TrackedTarget(const TrackedTarget& other);  // a copy starts unbound and not found

    std::string trackableName;  // the dataset target's name

    TargetId targetId() const { return m_target; }  // none until bound
    TargetStatus status() const { return m_status; }
    bool isFound() const { return m_status != TargetStatus::NotFound; }  // detected or tracked
    const CameraQuad& corners() const { return m_corners; }  // meaningful only while found
    Vec2 printedSize() const { return m_printedSize; }  // metres, from the bound target; 0 unknown

    void onCreate() override;  // makes itself known to the image tracker
    void fields(Fields& f) override;

private:
    friend class ImageTracker;
    void setStatus(TargetStatus status, const CameraQuad& corners);  // tells listeners on a change

    TargetId m_target;
    TargetStatus m_status = TargetStatus::NotFound;
    CameraQuad m_corners{};
    Vec2 m_printedSize;
};

}  // namespace brisklet
