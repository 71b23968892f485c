// The image tracker and the target components over the real desktop tracking server, through
// the engine on the fixed clock: the objects that activation makes or binds, the statuses and
// corners copied from the published frame, the found/lost handler and the turn-off marker on
// real recognition of pages drawn by the synthetic camera, and datasets whose scene ended.

#include <gtest/gtest.h>

#include "TrackingServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/nodes/FoundLostHandler.h"
#include "platform/nodes/TurnOffMarker.h"
#include "platform/tracking/TrackingFixtures.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;

// Prepares an engine with the tracking services and a camera whose picture the test sets. The
// scene is registered but not started, so that a test can fill in sceneContent before calling
// start(). The pointers to camera, server and tracker are borrowed.
class ImageTrackerTest : public ::testing::Test {
protected:
    Log log{Log::Echo::Silent};
    Engine engine{log};
    SyntheticCamera* camera = nullptr;
    DesktopTrackingServer* server = nullptr;
    ImageTracker* tracker = nullptr;
    fs::path folder;
    // Called each time the scene is built, so also after loadScene; the default leaves the scene
    // empty.
    std::function<void(Engine&)> sceneContent = [](Engine&) {};

    void SetUp() override {
        folder = testing::sampleFolder("nodes-");
        auto synthetic = std::make_unique<SyntheticCamera>();
        // Taken before the camera is moved into the services, since the unique_ptr is empty
        // afterwards; the tests steer the camera through it.
        camera = synthetic.get();
        const test::TrackingServices services =
            test::addTrackingServices(engine, log, std::move(synthetic));
        server = &services.server;
        tracker = &services.tracker;
        engine.registerScene("scene", [this](Engine& e, const std::string&) { sceneContent(e); });
    }
    void start() { engine.startWithScene("scene"); }

    // Each call makes a new dataset from the same package, so calling it twice gives two ids. A
    // failed step is reported but does not end the test, and the id is returned all the same.
    DataSetId activeSample() {
        const DataSetId set = tracker->createDataSet();
        EXPECT_TRUE(tracker->loadDataSet(set, (folder / "sample.xml").string()));
        EXPECT_TRUE(tracker->activateDataSet(set));
        return set;
    }
    // Null when no current target has the name. The tests use the result without a check, so they
    // call this only after activating a dataset that holds the page.
    TrackedTarget* target(std::string_view name) {
        for (TrackedTarget* t : tracker->targetBehaviours())
            if (t->trackableName == name) return t;
        return nullptr;
    }
    // The pose has to be a name that namedPose knows, because its result is dereferenced at once.
    // The picture reaches the tracker only with the next frame.
    void showPage(int page, const char* pose = "centre") {
        camera->showPage(drawSamplePage(static_cast<unsigned>(page)), *namedPose(pose));
    }
    std::vector<std::string> namesOf(const std::vector<TrackedTarget*>& targets) {
        std::vector<std::string> names;
        for (auto* t : targets) names.push_back(t->trackableName);
        return names;
    }
};

const std::vector<std::string> kPages = {"P0", "P1", "P2", "P3"};

TEST_F(ImageTrackerTest, ActivationMakesOneNewGameObjectPerTargetBoundToItsId) {
    start();
    const DataSetId set = tracker->createDataSet();
    ASSERT_TRUE(tracker->loadDataSet(set, (folder / "sample.xml").string()));
    EXPECT_TRUE(tracker->targetBehaviours().empty()) << "loading alone makes no objects";

    ASSERT_TRUE(tracker->activateDataSet(set));
    const std::vector<TrackedTarget*> targets = tracker->targetBehaviours();
    EXPECT_EQ(namesOf(targets), kPages);
    // The server lists its targets in the same order as the tracker, which lets the loop pair them
    // by index.
    const std::vector<TargetInfo> ids = server->targets(set);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        TrackedTarget* t = targets[i];
        EXPECT_EQ(t->object().name(), "New Game Object");
        EXPECT_EQ(t->object().parent(), nullptr);
        EXPECT_EQ(t->status(), TargetStatus::NotFound);
        EXPECT_NE(t->getComponent<Renderer>(), nullptr) << "the target's own drawing";
        EXPECT_EQ(t->targetId(), ids[i].id);
        EXPECT_EQ(tracker->targetOf(ids[i].id), t);
    }
    EXPECT_EQ(tracker->findImageTargets().size(), kPages.size());

    // Activating again, or again after a deactivation, makes no second set of objects.
    EXPECT_TRUE(tracker->activateDataSet(set));
    EXPECT_TRUE(tracker->deactivateDataSet(set));
    EXPECT_EQ(tracker->targetOf(ids[0].id), nullptr) << "only active datasets' targets";
    EXPECT_TRUE(tracker->activateDataSet(set));
    // The very same pointers in the same order: deactivating only unbinds the ids, and activating
    // binds the existing objects again.
    EXPECT_EQ(tracker->targetBehaviours(), targets);
}

TEST_F(ImageTrackerTest, DestroyingADatasetTakesItsTargetObjects) {
    start();
    const DataSetId set = activeSample();
    // A Ref turns false once its component is destroyed, so it can still be asked afterwards, when
    // a plain pointer would dangle.
    std::vector<Ref<TrackedTarget>> targets = tracker->findImageTargets();
    EXPECT_TRUE(tracker->destroyDataSet(set, DestroyObjects::Yes));
    EXPECT_EQ(tracker->dataSet(set).state, DataSetState::Destroyed);
    EXPECT_TRUE(tracker->activeDataSets().empty()) << "destroying deactivates first";
    for (auto& t : targets) EXPECT_FALSE(t);
    EXPECT_FALSE(tracker->destroyDataSet(set, DestroyObjects::Yes));

    // One trackable's objects.
    activeSample();
    TrackedTarget* p1 = target("P1");
    // Taken while p1 is alive, because the next call destroys the object and p1 with it.
    Ref<ScreenObject> object(&p1->object());
    tracker->destroyTargetObjects(*p1, DestroyObjects::Yes);
    EXPECT_FALSE(object);
    EXPECT_EQ(namesOf(tracker->targetBehaviours()), (std::vector<std::string>{"P0", "P2", "P3"}));
}

TEST_F(ImageTrackerTest, ATargetTakesItsStatusAndCornersFromTheFrameInPhaseOne) {
    start();
    activeSample();
    showPage(2, "tilted");
    engine.runFrame();
    TrackedTarget* p2 = target("P2");
    ASSERT_TRUE(p2->isFound());
    // Points into the published frame, so it is compared before another frame runs.
    const TrackedPage* page = server->frame().page(p2->targetId());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(p2->corners(), page->corners);
    EXPECT_EQ(p2->status(), page->status);
    // The first frame is only required to find the page; the status Tracked is asked for after a
    // second.
    engine.runFrame();
    EXPECT_EQ(p2->status(), TargetStatus::Tracked);

    camera->hidePage();
    // Allows the tracker up to three frames to give the page up, and stops at the first frame
    // without it. The corners then go back to the default quad instead of keeping the last place.
    for (int i = 0; i < 3 && p2->isFound(); ++i) engine.runFrame();
    EXPECT_FALSE(p2->isFound());
    EXPECT_EQ(p2->corners(), CameraQuad{});

    // Stopping loses every page at once, not a frame later; a stopped tracker reads no frames.
    showPage(2);
    engine.runFrame();
    ASSERT_TRUE(p2->isFound());
    // No frame runs between this call and the check, so the loss has to come from stop() itself.
    tracker->stop();
    EXPECT_FALSE(p2->isFound());
    engine.runFrame();
    EXPECT_FALSE(p2->isFound());
    EXPECT_TRUE(tracker->start());
    engine.runFrame();
    EXPECT_TRUE(p2->isFound());
    const DataSetId set = tracker->activeDataSets().front();
    EXPECT_TRUE(tracker->deactivateDataSet(set));
    EXPECT_FALSE(p2->isFound()) << "deactivating too";
}

TEST_F(ImageTrackerTest, FoundLostHandlerSwitchesRenderersCollidersAndCanvasesUnderItsTarget) {
    start();
    activeSample();
    ScreenObject& p0 = target("P0")->object();
    p0.addComponent<FoundLostHandler>();
    p0.addComponent<TurnOffMarker>();
    EXPECT_EQ(p0.getComponent<Renderer>(), nullptr) << "the marker removes the own drawing";
    // Put under the target after the handler, as the loader puts the media surface there.
    auto surface = p0.addChild(ScreenObject::create("Surface"));
    // The three parts sit at different depths, the renderer on a child and the collider and canvas
    // on grandchildren. All join after the handler, so it has to look through the tree when it
    // switches, not when it is added.
    auto* renderer = surface->addComponent<Renderer>();
    auto* collider = surface->addChild(ScreenObject::create("Touch"))->addComponent<Collider>();
    auto* canvas =
        surface->addChild(ScreenObject::createUI("Panel", {10, 10}))->addComponent<Canvas>();
    auto* text = surface->addComponent<Text>();
    auto switched = [&] {
        return std::vector<bool>{renderer->enabled(), collider->enabled(), canvas->enabled()};
    };
    EXPECT_EQ(switched(), std::vector<bool>(3, true));

    // No page has been shown yet, so there is no change of status to react to. The handler still
    // switches everything off, or content would show before its page was first seen.
    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, false)) << "told the current status when it starts";
    showPage(0);
    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, true));
    EXPECT_TRUE(text->enabled()) << "other components are left alone";
    // Taking the camera away counts as losing the page, so the same switch happens without
    // hidePage().
    ASSERT_TRUE(server->setCamera(CameraChoice::of(CameraKind::None)));
    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, false));
    EXPECT_TRUE(text->enabled());
}

TEST_F(ImageTrackerTest, TargetsPlacedAheadOfTimeAreBoundByName) {
    TrackedTarget* placed = nullptr;
    sceneContent = [&](Engine& e) {
        auto page = ScreenObject::create("Page two");
        placed = page->addComponent<TrackedTarget>();
        placed->trackableName = "P2";
        e.addRoot(page);
    };
    start();
    EXPECT_FALSE(placed->targetId()) << "unbound while no dataset has its name";
    activeSample();
    // The placed target comes first because it was there before activation, which then makes
    // objects only for the names still free: P0, P1 and P3. A second P2 would make five.
    EXPECT_EQ(namesOf(tracker->targetBehaviours()),
              (std::vector<std::string>{"P2", "P0", "P1", "P3"}));
    EXPECT_EQ(target("P2"), placed);
    EXPECT_EQ(placed->object().name(), "Page two");
    EXPECT_TRUE(placed->targetId());
    showPage(2);
    engine.runFrame();
    EXPECT_TRUE(placed->isFound());
}

TEST_F(ImageTrackerTest, ADatasetWhoseSceneEndedGivesWayToTheSamePackageLoadedAgain) {
    start();
    const DataSetId first = activeSample();
    engine.loadScene("scene");
    engine.runFrame();  // the scene is replaced at the end of this frame
    // The first dataset lost its target objects with the old scene but was not destroyed by hand.
    // Loading the package again clears it away, so only the second remains active.
    const DataSetId second = activeSample();
    EXPECT_EQ(tracker->dataSet(first).state, DataSetState::Destroyed);
    EXPECT_EQ(tracker->activeDataSets(), std::vector<DataSetId>{second});
    showPage(1);
    engine.runFrame();
    EXPECT_TRUE(target("P1")->isFound());

    // Left alone, such a dataset goes in the next pump, with a line saying why.
    engine.loadScene("scene");
    engine.runFrame();
    // The frame before replaces the scene; this one is the pump that notices the missing objects
    // and destroys the dataset, which also clears its pages from the frame.
    engine.runFrame();
    EXPECT_EQ(tracker->dataSet(second).state, DataSetState::Destroyed);
    EXPECT_TRUE(log.contains("its target objects are gone"));
    EXPECT_TRUE(server->frame().pages.empty());
}

}  // namespace
}  // namespace brisklet
