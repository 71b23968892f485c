#pragma once
// The tracking server (the desktop one, with the camera the test hands it) and the image
// tracker over it, added to an engine in App's order, for tests that build an engine without
// App.

#include <memory>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/nodes/ImageTracker.h"
#include "platform/tracking/DesktopTrackingServer.h"

namespace brisklet::test {

struct TrackingServices {
    DesktopTrackingServer& server;
    ImageTracker& tracker;
};

inline TrackingServices addTrackingServices(Engine& engine, Log& log,
                                            std::unique_ptr<CameraSource> camera = makeNoCamera()) {
    auto server = std::make_shared<DesktopTrackingServer>(log);
    server->setCameraSource(std::move(camera));
    engine.addService<TrackingServer>(server);
    return {*server, *engine.addService(std::make_shared<ImageTracker>(engine, *server))};
}

}  // namespace brisklet::test
