#pragma once
// The tracking service: the camera, the image tracker and the target components of the scene.
//
// Each pump (phase 1 of the frame) reads the newest camera frame while the tracker is started
// and some dataset is active, finds and follows the pages in it, and writes every target's
// status and corners; the found/lost handlers react at once, so hooks later in the frame see
// the renderers under found targets enabled.
//
// What the drawing takes from here: cameraPicture() is the picture behind the AR view, one texel
// per camera pixel; foundTargets() are the targets in view, and each found target's media
// surface (the objects under the target with an enabled Renderer) is drawn warped onto that
// target's corners(), which are in the same camera pixels (origin top left, y down): however the
// drawing fits the camera picture to the screen, it maps the corners the same way. Nothing is
// drawn for a target that is not found, and the camera picture is null while there is none.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Service.h"
#include "platform/base/Texture.h"
#include "platform/engine/Ref.h"
#include "platform/tracking/CameraSetting.h"
#include "platform/tracking/ImageTracker.h"

namespace brisklet {

class Engine;
class Log;

enum class FocusMode { Normal, ContinuousAuto };

class TrackingService : public FrameService {
public:
    TrackingService(Engine& engine, Log& log, ConfiguredCamera camera,
                    RecogniserOptions options = {});

    // The AR operations
    ImageTracker& imageTracker() { return m_tracker; }  // always there
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }  // a disabled service reads no frames
    std::vector<TrackedTarget*> targetBehaviours() const;   // live ones, in the order they came
    void destroyTargetObjects(TrackedTarget& target, DestroyObjects objects);
    std::vector<Ref<TrackedTarget>> findImageTargets() const;  // every one in the scene, tree order
    void setFocusMode(FocusMode mode);  // recorded; a device camera that can autofocus is set too
    FocusMode focusMode() const { return m_focus; }
    int focusRequests() const { return m_focusRequests; }  // how often focus was asked for

    // The camera
    void setCamera(ConfiguredCamera camera);  // from the next pump on
    std::string describeCamera() const;
    TexturePtr
    cameraPicture();  // the newest camera frame (read now if none was this frame); null if none
    std::vector<TrackedTarget*> foundTargets() const;  // detected or tracked, in activation order

    void pump(double deltaSeconds) override;

private:
    bool readFrame();  // the newest frame into m_frame; false when the camera shows nothing

    Engine& m_engine;
    Log& m_log;
    ImageTracker m_tracker;
    ConfiguredCamera m_camera;
    bool m_enabled = true;
    FocusMode m_focus = FocusMode::Normal;
    int m_focusRequests = 0;
    cv::Mat m_frame;
    std::uint64_t m_frameReadAt = 0;  // engine frame of the last read
    TexturePtr m_picture;
    std::uint64_t m_pictureOf = 0;  // engine frame m_picture shows
};

}  // namespace brisklet
