#pragma once
// The image tracker: the datasets of the running app, which of them are active, whether
// tracking runs, and which screen object stands for each active target.
//
// A dataset is created empty, loaded from the absolute path of its description (NAME.xml, the
// data file NAME.dat beside it) and then activated. Activation binds each of its targets to a
// target component: an unbound one of that trackable name already in the scene (a target placed
// ahead of time), otherwise a new top-level object named "New Game Object" carrying a
// TrackedTarget and a Renderer (the target's own drawing). Deactivating or stopping sets the
// targets to not found. A dataset whose target objects have all been destroyed (their scene
// ended) is deactivated and destroyed, so loading the same package again in a later visit is
// not shadowed by targets nobody can see.
//
// Owned by the TrackingService; runs on the engine's thread like everything else.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/log/Log.h"
#include "platform/tracking/Dataset.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/TrackedTarget.h"

namespace brisklet {

class Engine;
class ImageTracker;

enum class DestroyObjects { No, Yes };  // whether the screen objects of targets go too

class DataSet {
public:
    explicit DataSet(Log& log) : m_log(log) {}

    bool load(
        const std::string& descriptionPath);  // absolute path; false with a log line on failure
    bool isLoaded() const { return m_data != nullptr; }
    bool isActive() const { return m_active; }
    bool isDestroyed() const { return m_destroyed; }
    const std::string& path() const { return m_path; }    // of the last load asked for
    const Dataset* data() const { return m_data.get(); }  // none until loaded

private:
    friend class ImageTracker;
    Log& m_log;
    std::string m_path;
    std::shared_ptr<const Dataset> m_data;
    std::vector<Ref<TrackedTarget>> m_targets;  // parallel to m_data->targets while active
    bool m_active = false;
    bool m_destroyed = false;
};

using DataSetPtr = std::shared_ptr<DataSet>;

class ImageTracker {
public:
    ImageTracker(Engine& engine, Log& log, RecogniserOptions options = {});

    // Datasets
    DataSetPtr createDataSet();                      // a new, empty dataset
    bool activateDataSet(const DataSetPtr& set);     // false when not loaded or destroyed
    bool deactivateDataSet(const DataSetPtr& set);   // false when not active
    std::vector<DataSetPtr> activeDataSets() const;  // a copy, in activation order
    bool destroyDataSet(const DataSetPtr& set, DestroyObjects objects);  // deactivates it first

    // Tracking
    bool start();  // false while there is no camera
    void stop();   // every target back to not found
    bool isStarted() const { return m_started; }

    // Target components (TrackedTarget reaches these through the service)
    void adopt(TrackedTarget& target);  // a new target component; bound by name when it can be
    std::vector<TrackedTarget*> targetBehaviours() const;  // live ones, in the order they came
    void destroyTargetObjects(TrackedTarget& target, DestroyObjects objects);

    // The service's, once per frame
    void setCameraReady(bool ready) { m_cameraReady = ready; }
    bool needsFrames();                       // started, with an active target (drops orphans)
    void processFrame(const cv::Mat& frame);  // statuses and corners from one camera frame
    void loseAll();                           // nothing in view (no camera picture)

private:
    void bindTargets(DataSet& set);
    bool isBound(const TrackedTarget& target) const;
    void dropOrphans();
    void setAllNotFound(DataSet& set);
    TrackedTarget* targetOf(const TargetResult& result) const;

    Engine& m_engine;
    Log& m_log;
    Recogniser m_recogniser;
    std::vector<DataSetPtr> m_created;  // every dataset not yet destroyed
    std::vector<DataSetPtr> m_active;   // activation order, as the recogniser keeps them
    std::vector<Ref<TrackedTarget>> m_behaviours;
    bool m_started = true;
    bool m_cameraReady = true;
};

}  // namespace brisklet
