#pragma once
// The AR view as the tracking service sees it this frame: its camera picture while the tracker
// runs with a dataset active, and each found target's media surfaces (the enabled renderers
// shown under the target). It lives with the front end, which wires the two, so that the
// drawing library knows nothing of the tracker.

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/render/ArView.h"
#include "platform/tracking/TrackedTarget.h"
#include "platform/tracking/TrackingService.h"

namespace brisklet {

inline ArView trackedArView(Engine& engine) {
    TrackingService& tracking = engine.require<TrackingService>();
    if (!tracking.enabled() || !tracking.imageTracker().isStarted() ||
        tracking.imageTracker().activeDataSets().empty())
        return {};
    ArView view{tracking.cameraPicture(), {}};
    if (!view.camera) return {};
    for (TrackedTarget* target : tracking.foundTargets()) {
        ArPage page{target->corners(), {}};
        for (Renderer* r : target->object().getComponentsInChildren<Renderer>())
            if (r->activeAndEnabled()) page.surfaces.push_back(r);
        if (!page.surfaces.empty()) view.pages.push_back(std::move(page));
    }
    return view;
}

}  // namespace brisklet
