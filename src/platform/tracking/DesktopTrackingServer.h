#pragma once
// The desktop's tracking server: datasets of our own format (Dataset.h) read from disk, camera
// sources of this machine (CameraSource.h: a device or a video file through the capture module,
// a picture file, the synthetic camera) and the Recogniser, which finds and follows the pages of
// the active datasets in each pump's camera frame.
//
// Owns the datasets (loaded ones share their data with the recogniser), the camera and the
// published frame. Single-threaded, on the engine's thread; the order is TrackingServer's.

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/tracking/CameraSetting.h"
#include "platform/tracking/Dataset.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/TrackingServer.h"

namespace brisklet {

class DesktopTrackingServer : public TrackingServer {
public:
    explicit DesktopTrackingServer(Log& log, RecogniserOptions options = {});

    DataSetId createDataSet() override;
    Result<> loadDataSet(DataSetId set, const std::string& descriptionPath) override;
    Result<> activateDataSet(DataSetId set) override;
    bool deactivateDataSet(DataSetId set) override;
    std::vector<DataSetId> activeDataSets() const override { return m_active; }
    bool destroyDataSet(DataSetId set) override;
    DataSetInfo dataSet(DataSetId set) const override;
    std::vector<TargetInfo> targets(DataSetId set) const override;
    TexturePtr targetPicture(TargetId target) const override;

    Result<> start() override;
    void stop() override;
    bool isStarted() const override { return m_started; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;

    Result<> setCamera(const CameraChoice& camera) override;
    std::string describeCamera() const override { return m_camera.source->describe(); }
    void setFocusMode(FocusMode mode) override;
    FocusMode focusMode() const override { return m_focus; }
    int focusRequests() const override { return m_focusRequests; }

    const TrackedFrame& frame() const override { return m_frame; }
    void pump(double deltaSeconds) override;

    // Desktop only: a camera source made by the caller (tests and benchmarks move a synthetic
    // page between frames), used from the next pump on.
    void setCameraSource(std::unique_ptr<CameraSource> source);

private:
    struct Set {
        DataSetId id;
        std::string path;
        std::shared_ptr<const Dataset> data;  // none until loaded, and once destroyed
        std::vector<TargetId> targets;        // parallel to data->targets
        bool active = false;
        bool destroyed = false;
    };

    Set* find(DataSetId id);
    const Set* find(DataSetId id) const;
    Result<Set*> findLive(DataSetId id, const std::string& what);
    bool running() const { return m_enabled && m_started && !m_active.empty(); }
    void useCamera(ConfiguredCamera camera, std::string error);
    void loseAll();                  // nothing in view
    void dropPages(const Set& set);  // its pages out of the frame
    std::vector<TrackedPage> pagesInView() const;
    TexturePtr picture();  // the last pump's camera frame, converted once

    Log& m_log;
    Recogniser m_recogniser;
    std::vector<Set> m_sets;          // every dataset created, in creation order
    std::vector<DataSetId> m_active;  // activation order, as the recogniser keeps them
    std::uint32_t m_lastTarget = 0;
    ConfiguredCamera m_camera;
    std::string m_cameraError;  // why the camera asked for is not there; empty when it is
    bool m_started = true;
    bool m_enabled = true;
    FocusMode m_focus = FocusMode::Normal;
    int m_focusRequests = 0;

    TrackedFrame m_frame;
    std::uint64_t m_pumps = 0;
    cv::Mat m_cameraFrame;  // read by the last pump that tracked
    TexturePtr m_picture;
    std::uint64_t m_pictureOf = 0;  // the pump m_picture shows
};

}  // namespace brisklet
