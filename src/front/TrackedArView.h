#pragma once
// The AR view of this frame, from the tracking server's published frame alone: its camera
// picture (there only while tracking runs with a dataset active) and, for each page in view,
// the page's corners and printed proportions with the media surfaces under the target bound to
// it (the enabled renderers with a picture, shown under that TrackedTarget). It lives with the
// front end, which wires the two, so that the drawing library knows nothing of tracking.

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
        const Vec2 printed = target->printedSize();
        ArPage drawn{page.corners, {}, printed.y > 0 ? printed.x / printed.y : 0};
        // A surface shows once it has a picture of its own media: until the first frame of its
        // video the camera picture shows through, never a plate or another page's picture.
        for (Renderer* r : target->object().getComponentsInChildren<Renderer>())
            if (r->activeAndEnabled() && r->mainTexture) drawn.surfaces.push_back(r);
        if (!drawn.surfaces.empty()) view.pages.push_back(std::move(drawn));
    }
    return view;
}

}  // namespace brisklet
