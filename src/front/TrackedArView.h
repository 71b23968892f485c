#pragma once
// The AR view of this frame, from the tracking server's published frame alone: its camera
// picture (there only while tracking runs with a dataset active) and, for each page in view,
// the page's corners with the media surfaces under the target bound to it (the enabled
// renderers shown under that TrackedTarget). It lives with the front end, which wires the two,
// so that the drawing library knows nothing of tracking.

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/ImageTracker.h"
#include "platform/render/ArView.h"
#include "platform/tracking/TrackingServer.h"

namespace brisklet {

inline ArView trackedArView(Engine& engine) {
    const TrackedFrame& frame = engine.require<TrackingServer>().frame();
    ArView view{frame.picture(), {}};
    if (!view.camera) return {};
    const ImageTracker& tracker = engine.require<ImageTracker>();
    for (const TrackedPage& page : frame.pages) {
        TrackedTarget* target = tracker.targetOf(page.target);
        if (!target) continue;
        ArPage drawn{page.corners, {}};
        for (Renderer* r : target->object().getComponentsInChildren<Renderer>())
            if (r->activeAndEnabled()) drawn.surfaces.push_back(r);
        if (!drawn.surfaces.empty()) view.pages.push_back(std::move(drawn));
    }
    return view;
}

}  // namespace brisklet
