#pragma once
// The image-target component: one per printed page the tracker can find, on that page's screen
// object. The tracking service writes its status and corners in phase 1 of every frame (see
// TrackingService.h) and tells the status listeners on the same object, such as the found/lost
// handler, whenever the status changes. Targets placed in a scene ahead of time carry one too,
// with their trackable name set by the scene; the tracker binds them to the dataset target of
// that name when such a dataset is active.

#include <array>
#include <string>

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/tracking/Recogniser.h"

namespace brisklet {

// A page outline in camera pixels (origin at the top left of the camera picture, y down):
// top-left, top-right, bottom-right, bottom-left corner of the page.
using CameraQuad = std::array<Vec2, 4>;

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
    TrackedTarget(const TrackedTarget& other);  // a copy starts not found

    std::string trackableName;  // the dataset target's name

    TargetStatus status() const { return m_status; }
    bool isFound() const { return m_status != TargetStatus::NotFound; }  // detected or tracked
    const CameraQuad& corners() const { return m_corners; }          // meaningful only while found
    void setStatus(TargetStatus status, const CameraQuad& corners);  // tells listeners on a change

    void onCreate() override;  // makes itself known to the tracking service
    void fields(Fields& f) override;

private:
    TargetStatus m_status = TargetStatus::NotFound;
    CameraQuad m_corners{};
};

CameraQuad toCameraQuad(const Quad& corners);

}  // namespace brisklet
