/*
 * Connects the camera to the image tracker, and lets drawing use the same picture. Both pump and
 * cameraPicture go through readFrame, which asks the source at most once per engine frame and
 * keeps the answer. Changing the camera drops that kept frame and applies the focus mode again.
 */
#include "platform/tracking/TrackingService.h"

#include "platform/engine/Engine.h"

namespace brisklet {

TrackingService::TrackingService(Engine& engine, Log& log, ConfiguredCamera camera,
                                 RecogniserOptions options)
    : m_engine(engine), m_log(log), m_tracker(engine, log, options) {
    setCamera(std::move(camera));
}

std::vector<TrackedTarget*> TrackingService::targetBehaviours() const {
    return m_tracker.targetBehaviours();
}

void TrackingService::destroyTargetObjects(TrackedTarget& target, DestroyObjects objects) {
    m_tracker.destroyTargetObjects(target, objects);
}

std::vector<Ref<TrackedTarget>> TrackingService::findImageTargets() const {
    std::vector<Ref<TrackedTarget>> found;
    m_engine.forEachObject([&](ScreenObject& o) {
        if (auto* target = o.getComponent<TrackedTarget>()) found.emplace_back(target);
    });
    return found;
}

// The request is counted and remembered even without a device, so setCamera can apply the mode to
// a camera that arrives later.
void TrackingService::setFocusMode(FocusMode mode) {
    ++m_focusRequests;
    m_focus = mode;
    if (mode != FocusMode::ContinuousAuto || !m_camera.device) return;
    if (std::string error; !setDeviceAutofocus(*m_camera.device, error)) {
        m_log.info("Camera focus: " + error);
        m_camera.device.reset();  // asked once; the device cannot do it
    }
}

void TrackingService::setCamera(ConfiguredCamera camera) {
    if (!camera.error.empty()) m_log.error("Camera: " + camera.error);
    // Guarantees a source, which describeCamera and readFrame use without a check.
    if (!camera.source) camera.source = makeNoCamera();
    m_tracker.setCameraReady(camera.error.empty());
    m_camera = std::move(camera);
    m_frame.release();
    // Differs from any frame count above zero, so the next read there goes to the new source.
    m_frameReadAt = 0;
    if (m_focus == FocusMode::ContinuousAuto) setFocusMode(m_focus);
}

std::string TrackingService::describeCamera() const { return m_camera.source->describe(); }

// Refills one shared texture, so an earlier holder of the pointer sees the new picture too.
TexturePtr TrackingService::cameraPicture() {
    if (!readFrame()) return nullptr;
    if (!m_picture || m_pictureOf != m_frameReadAt) {
        if (!m_picture) m_picture = std::make_shared<Texture>();
        m_picture->name = describeCamera();
        copyToTexture(m_frame, *m_picture);
        m_pictureOf = m_frameReadAt;
    }
    return m_picture;
}

std::vector<TrackedTarget*> TrackingService::foundTargets() const {
    std::vector<TrackedTarget*> found = targetBehaviours();
    std::erase_if(found, [](const TrackedTarget* t) { return !t->isFound(); });
    return found;
}

void TrackingService::pump(double) {
    // Returning here leaves the camera unread; cameraPicture can still make this frame's read
    // itself.
    if (!m_enabled || !m_tracker.needsFrames()) return;
    if (readFrame())
        m_tracker.processFrame(m_frame);
    else
        m_tracker.loseAll();
}

bool TrackingService::readFrame() {
    // One read per engine frame: the pump and the drawing see the same picture.
    if (m_frameReadAt != m_engine.frameCount()) {
        // No new frame is stored as an empty picture and counts as this frame's read, so later
        // callers get the same answer without a retry.
        auto frame = m_camera.source->newestFrame();
        m_frame = frame ? *frame : cv::Mat();
        m_frameReadAt = m_engine.frameCount();
    }
    return !m_frame.empty();
}

}  // namespace brisklet
