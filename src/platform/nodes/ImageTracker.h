#pragma once
// The image tracker as the scenes see it: the AR operations over the tracking server, and the
// screen objects that stand for the targets of its active datasets.
//
// Owns which TrackedTarget component is bound to which target of which dataset. Activating a
// dataset binds each of its targets to a component: an unbound one of that trackable name
// already in the scene (a target placed ahead of time), otherwise a new top-level object named
// "New Game Object" carrying a TrackedTarget and a Renderer (the target's own drawing).
//
// A frame service added right after the tracking server: each pump first drops every active
// dataset whose target objects have all been destroyed (their scene ended), so loading the same
// package again in a later visit is not shadowed by targets nobody can see, then copies the
// server's published frame into the bound targets, so their found/lost handlers react in
// phase 1. Stopping, deactivating and destroying copy it at once too: a target leaves the view
// in the same call. Runs on the engine's thread like everything else.

#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Service.h"
#include "platform/engine/Ref.h"
#include "platform/nodes/TrackedTarget.h"
#include "platform/tracking/TrackingServer.h"

namespace brisklet {

class Engine;

enum class DestroyObjects { No, Yes };  // whether the screen objects of targets go too

class ImageTracker : public FrameService {
public:
    ImageTracker(Engine& engine, TrackingServer& server);

    // Datasets
    DataSetId createDataSet() { return m_server.createDataSet(); }  // a new, empty dataset
    Result<> loadDataSet(DataSetId set, const std::string& descriptionPath) {  // absolute path
        return m_server.loadDataSet(set, descriptionPath);
    }
    DataSetInfo dataSet(DataSetId set) const { return m_server.dataSet(set); }
    Result<> activateDataSet(DataSetId set);  // and binds its targets
    bool deactivateDataSet(DataSetId set);    // false when not active
    std::vector<DataSetId> activeDataSets() const { return m_server.activeDataSets(); }
    bool destroyDataSet(DataSetId set, DestroyObjects objects);  // deactivates it first

    // Tracking
    Result<> start() { return m_server.start(); }  // fails while there is no camera
    void stop();                                   // every target back to not found
    bool isStarted() const { return m_server.isStarted(); }
    bool enabled() const { return m_server.enabled(); }
    void setFocusMode(FocusMode mode) { m_server.setFocusMode(mode); }  // fire and forget

    // Target components
    void adopt(TrackedTarget& target);  // a new target component; bound by name when it can be
    std::vector<TrackedTarget*> targetBehaviours() const;  // live ones, in the order they came
    void destroyTargetObjects(TrackedTarget& target, DestroyObjects objects);
    std::vector<Ref<TrackedTarget>> findImageTargets() const;  // every one in the scene, tree order
    TrackedTarget* targetOf(TargetId target) const;  // bound to that target of an active dataset
    // Whether `target` is the page the learner points at: of the pages in view (an open book's
    // spread shows two), the one nearest the middle of the camera picture.
    bool isCentral(const TrackedTarget& target) const;

    void pump(double deltaSeconds) override;

private:
    struct Binding {
        DataSetId set;
        std::vector<TargetInfo> targets;          // the server's, in dataset order
        std::vector<Ref<TrackedTarget>> objects;  // parallel: the component bound to each
    };

    Binding* bindingOf(DataSetId set);
    std::vector<std::size_t> activeBindings() const;  // indices into m_bindings, activation order
    void bindTargets(Binding& binding);
    void bind(Binding& binding, std::size_t slot, TrackedTarget& target);
    bool isBound(const TrackedTarget& target) const;
    void dropOrphans();
    void copyFrame();  // the active datasets' targets: status and corners from the server's frame
    void loseTargets(const Binding& binding);  // its targets not found

    Engine& m_engine;
    TrackingServer& m_server;
    std::vector<Binding>
        m_bindings;  // datasets activated and not destroyed, first activation order
    std::vector<Ref<TrackedTarget>> m_behaviours;
};

}  // namespace brisklet
