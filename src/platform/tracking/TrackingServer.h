#pragma once
// The tracking server: image-target datasets, the camera, and the recognition that finds and
// follows their pages in the camera's frames. It knows no screen object and no component: it
// hands out dataset and target ids, and each pump (phase 1 of the frame) publishes one
// TrackedFrame, which the scene side (platform/nodes) copies into its target components and the
// drawing reads. DesktopTrackingServer implements it for this machine; the browser build is to
// implement the same interface with the same recognition code. App chooses.
//
// Runs on the engine's thread. No operation waits for the camera (a pump takes the newest frame
// there is); a load reads the dataset's files there and then. Order: a pump reads the
// camera's newest frame only while the server is enabled, tracking is started and a dataset is
// active, and publishes what it found. Stopping, disabling, deactivating or destroying takes the
// pages concerned out of the published frame at once (and the camera picture with them when
// nothing is tracked any more); starting, activating and a new camera show from the next pump.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Service.h"
#include "platform/base/Texture.h"
#include "platform/tracking/TrackedFrame.h"

namespace brisklet {

enum class FocusMode { Normal, ContinuousAuto };

enum class DataSetState { Unknown, Empty, Loaded, Active, Destroyed };

struct DataSetInfo {
    DataSetState state = DataSetState::Unknown;
    std::string path;  // of the last load asked for
};

struct TargetInfo {
    TargetId id;
    std::string name;  // the trackable name, unique in its dataset
    Vec2 printedSize;  // the printed page's width and height in metres; 0 by 0 when unknown
};

enum class CameraKind { None, Synthetic, Device, Image, Video, Page };

// The camera a server reads: one the configuration names, or the synthetic camera holding a
// page picture in front of itself (scripts, the window's keys).
struct CameraChoice {
    CameraKind kind = CameraKind::None;
    std::string where;   // Device: a number or a device node; Image, Video: the file
    TexturePtr picture;  // Page: the page picture
    std::string pose;    // Page: one of the synthetic camera's pose names; empty is "centre"

    static CameraChoice of(CameraKind kind, std::string where = {}) {
        CameraChoice choice;
        choice.kind = kind;
        choice.where = std::move(where);
        return choice;
    }
    static CameraChoice showingPage(TexturePtr picture, std::string pose) {
        CameraChoice choice = of(CameraKind::Page);
        choice.picture = std::move(picture);
        choice.pose = std::move(pose);
        return choice;
    }
};

// The configuration's camera setting: "synthetic" (the desk, no page), "none", a device number
// ("0") or node ("/dev/video0"), an image file (.png, .jpg, .jpeg, .bmp) or any other file as a
// video.
CameraChoice cameraChoice(const std::string& setting);

class TrackingServer : public FrameService {
public:
    // Datasets: created empty, loaded from the absolute path of their description, activated.
    virtual DataSetId createDataSet() = 0;
    virtual Result<> loadDataSet(DataSetId set, const std::string& descriptionPath) = 0;
    virtual Result<> activateDataSet(DataSetId set) = 0;  // fails when not loaded or destroyed
    virtual bool deactivateDataSet(DataSetId set) = 0;    // false when it was not active
    virtual std::vector<DataSetId> activeDataSets() const = 0;  // in activation order
    virtual bool destroyDataSet(DataSetId set) = 0;             // deactivates it first
    virtual DataSetInfo dataSet(DataSetId set) const = 0;
    virtual std::vector<TargetInfo> targets(DataSetId set) const = 0;  // of a loaded dataset
    virtual TexturePtr targetPicture(TargetId target) const = 0;  // its page picture; null if none

    // Tracking
    virtual Result<> start() = 0;  // fails while the camera asked for could not be opened
    virtual void stop() = 0;       // every page out of view at once
    virtual bool isStarted() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;  // a disabled server reads no frames

    // The camera
    virtual Result<> setCamera(const CameraChoice& camera) = 0;  // on failure it shows nothing
    virtual std::string describeCamera() const = 0;              // for the log and dumps
    virtual void setFocusMode(FocusMode mode) = 0;  // a camera that cannot is left as it is
    virtual FocusMode focusMode() const = 0;
    virtual int focusRequests() const = 0;  // how often focus was asked for

    // What the last pump found (see TrackedFrame); valid while the server lives.
    virtual const TrackedFrame& frame() const = 0;
};

}  // namespace brisklet
