// The tracking service through the engine on the fixed clock: the dataset operations, the
// target objects that activation makes or binds, the found/lost handler and the turn-off marker
// on real recognition of pages drawn by the synthetic camera, and the configured camera.

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "HostilePictures.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/tracking/FoundLostHandler.h"
#include "platform/tracking/TrackingFixtures.h"
#include "platform/tracking/TrackingService.h"
#include "platform/tracking/TurnOffMarker.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;
using testing::freshFolder;
using testing::sampleDataset;

// Runs tracking tests against a real engine whose tracking service reads a synthetic camera, using
// the sample dataset saved afresh to disk for each test. Setup registers the service and two
// scenes but starts nothing, so a test can still fill the scene, then start it, activate a
// dataset, show a page and run frames. A shown page affects targets only once a frame runs, so
// checks follow a frame. The engine, service, camera pointer and log are shared by the helpers,
// and the camera pointer is valid only while the service keeps that camera.
class TrackingServiceTest : public ::testing::Test {
protected:
    // Declared before the engine because members are built in declaration order and the engine's
    // constructor takes the log.
    Log log{Log::Echo::Silent};
    Engine engine{log};
    SyntheticCamera* camera = nullptr;  // the service's, until a test replaces it
    TrackingService* service = nullptr;
    fs::path folder;
    // Run by the "scene" factory through this fixture each time that scene is built, so a test
    // must assign it before start() for the first scene to have the content.
    std::function<void(Engine&)> sceneContent = [](Engine&) {};

    void SetUp() override {
        // freshFolder deletes whatever is already there, so the running test's name goes into the
        // path to keep tests from wiping each other's files.
        folder = freshFolder(std::string("service-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        saveDataset(*sampleDataset(), folder);
        auto synthetic = std::make_unique<SyntheticCamera>();
        // Taken before the move below, which leaves the unique_ptr null; the fixture keeps only
        // this non-owning pointer.
        camera = synthetic.get();
        service = engine.addService(
            std::make_shared<TrackingService>(engine, log, chosenCamera(std::move(synthetic))));
        engine.registerScene("scene", [this](Engine& e, const std::string&) { sceneContent(e); });
        engine.registerScene("other", [](Engine&, const std::string&) {});
    }
    void start() { engine.startWithScene("scene"); }

    ImageTracker& tracker() { return service->imageTracker(); }
    std::string description() const { return (folder / "sample.xml").string(); }
    // Makes a new dataset on every call, even when one from the same file is already active. The
    // checks are EXPECT rather than ASSERT because ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    DataSetPtr activeSample() {
        DataSetPtr set = tracker().createDataSet();
        EXPECT_TRUE(set->load(description()));
        EXPECT_TRUE(tracker().activateDataSet(set));
        return set;
    }
    // Returns the first match, or null when no target has that name. The pointer is raw, so it
    // must not be used after the target object is destroyed.
    TrackedTarget* target(std::string_view name) {
        for (TrackedTarget* t : service->targetBehaviours())
            if (t->trackableName == name) return t;
        return nullptr;
    }
    // The pose must be a name that namedPose knows, since its result is dereferenced unchecked.
    void showPage(int page, const char* pose = "centre") {
        camera->showPage(drawSamplePage(static_cast<unsigned>(page)), *namedPose(pose));
    }
    std::vector<std::string> namesOf(const std::vector<TrackedTarget*>& targets) {
        std::vector<std::string> names;
        for (auto* t : targets) names.push_back(t->trackableName);
        return names;
    }
};

// The names and order that sampleDataset() produces. Vectors compare element by element, so a
// change to the sample's page count or naming has to be made here too.
const std::vector<std::string> kPages = {"P0", "P1", "P2", "P3"};

TEST_F(TrackingServiceTest, ActivationMakesOneNewGameObjectPerTargetAtTopLevel) {
    start();
    DataSetPtr set = tracker().createDataSet();
    EXPECT_FALSE(set->isLoaded());
    EXPECT_FALSE(tracker().activateDataSet(set)) << "an empty dataset cannot be activated";
    ASSERT_TRUE(set->load(description()));
    EXPECT_TRUE(service->targetBehaviours().empty()) << "loading alone makes no objects";

    ASSERT_TRUE(tracker().activateDataSet(set));
    EXPECT_EQ(tracker().activeDataSets(), std::vector<DataSetPtr>{set});
    // Kept for the last check of this test: comparing the pointers themselves shows that the same
    // objects survive deactivation and reactivation, which equal names would not.
    std::vector<TrackedTarget*> targets = service->targetBehaviours();
    EXPECT_EQ(namesOf(targets), kPages);
    for (TrackedTarget* t : targets) {
        EXPECT_EQ(t->object().name(), "New Game Object");
        EXPECT_EQ(t->object().parent(), nullptr);
        EXPECT_EQ(t->status(), TargetStatus::NotFound);
        EXPECT_NE(t->getComponent<Renderer>(), nullptr) << "the target's own drawing";
    }
    EXPECT_EQ(service->findImageTargets().size(), kPages.size());

    // Activating again, or again after a deactivation, makes no second set of objects.
    EXPECT_TRUE(tracker().activateDataSet(set));
    EXPECT_TRUE(tracker().deactivateDataSet(set));
    // Not symmetric with activation: activating an already active set succeeds, while deactivating
    // an inactive one reports false.
    EXPECT_FALSE(tracker().deactivateDataSet(set));
    EXPECT_TRUE(tracker().activeDataSets().empty());
    EXPECT_TRUE(tracker().activateDataSet(set));
    EXPECT_EQ(service->targetBehaviours(), targets);
}

TEST_F(TrackingServiceTest, LoadFailsWithALogLineForPathsItCannotUse) {
    // The temporary stream closes at the end of this statement, so the truncated tag is on disk
    // before anything loads it.
    std::ofstream(folder / "broken.xml") << "<BriskletDataset version=\"1\"><ImageTarget";
    // The XML is an unchanged copy, and only the data file beside it gets cut to half. The
    // expected failure therefore relies on the data being found by the XML's own file name:
    // short.xml reads short.dat, not sample.dat.
    fs::copy_file(folder / "sample.xml", folder / "short.xml");
    const auto data = fs::file_size(folder / "sample.dat");
    fs::copy_file(folder / "sample.dat", folder / "short.dat");
    fs::resize_file(folder / "short.dat", data / 2);
    struct Case {
        std::string path, logged;
    } cases[] = {
        {"sample.xml", "not an absolute path"},
        {(folder / "missing.xml").string(), "cannot open"},
        {(folder / "broken.xml").string(), "broken.xml"},
        {(folder / "short.xml").string(), "ends inside"},
    };
    for (const Case& c : cases) {
        // Clearing per case lets the check below demand exactly one entry; without it the second
        // case would already see two.
        log.clear();
        DataSetPtr set = tracker().createDataSet();
        EXPECT_FALSE(set->load(c.path)) << c.path;
        EXPECT_FALSE(set->isLoaded());
        ASSERT_EQ(log.entries().size(), 1u) << c.path;
        EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
        EXPECT_NE(log.entries()[0].text.find(c.logged), std::string::npos) << log.entries()[0].text;
    }
}

TEST_F(TrackingServiceTest, DestroyingADatasetTakesItsTargetObjects) {
    start();
    DataSetPtr set = activeSample();
    // Held as Ref, which turns false once its object is gone; the raw pointers from
    // targetBehaviours() would dangle after the destruction below.
    std::vector<Ref<TrackedTarget>> targets = service->findImageTargets();
    EXPECT_TRUE(tracker().destroyDataSet(set, DestroyObjects::Yes));
    EXPECT_TRUE(set->isDestroyed());
    EXPECT_TRUE(tracker().activeDataSets().empty()) << "destroying deactivates first";
    for (auto& t : targets) EXPECT_FALSE(t);
    // Destruction is final: the handle still answers, but destroying, activating and loading it
    // again all report false.
    EXPECT_FALSE(tracker().destroyDataSet(set, DestroyObjects::Yes));
    EXPECT_FALSE(tracker().activateDataSet(set));
    EXPECT_FALSE(set->load(description()));

    // One trackable's objects.
    activeSample();
    TrackedTarget* p1 = target("P1");
    // Taken while P1 still exists, because p1 itself must not be touched after
    // destroyTargetObjects. The other three targets stay.
    Ref<ScreenObject> object(&p1->object());
    service->destroyTargetObjects(*p1, DestroyObjects::Yes);
    EXPECT_FALSE(object);
    EXPECT_EQ(namesOf(service->targetBehaviours()), (std::vector<std::string>{"P0", "P2", "P3"}));
}

TEST_F(TrackingServiceTest, APageInViewIsFoundWithItsCornersAndLostWhenItLeaves) {
    start();
    activeSample();
    showPage(2, "tilted");
    engine.runFrame();
    TrackedTarget* p2 = target("P2");
    ASSERT_TRUE(p2->isFound());
    EXPECT_EQ(namesOf(service->foundTargets()), std::vector<std::string>{"P2"});
    // Computed from the same page size and pose that the camera was given, so corner i here
    // matches corner i of the target. The tolerance is per axis: a true x of 100 accepts 96 to
    // 104.
    const Quad truth = poseCorners(drawSamplePage(2).size(), *namedPose("tilted"));
    for (std::size_t i = 0; i < truth.size(); ++i) {
        EXPECT_NEAR(p2->corners()[i].x, truth[i].x, 4.0) << i;
        EXPECT_NEAR(p2->corners()[i].y, truth[i].y, 4.0) << i;
    }
    // The first frame is only required to find the page; the status has to be Tracked by the
    // second.
    engine.runFrame();
    EXPECT_EQ(p2->status(), TargetStatus::Tracked);
    TexturePtr picture = service->cameraPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, kCameraSize.width);
    EXPECT_EQ(picture->height, kCameraSize.height);

    camera->hidePage();
    // A page that leaves the view may stay found briefly, so up to three frames are allowed. If it
    // is lost on the second, the loop ends there after two. Stopping the tracker, further down,
    // gets no such allowance and must lose the page without a frame.
    for (int i = 0; i < 3 && p2->isFound(); ++i) engine.runFrame();
    EXPECT_FALSE(p2->isFound());

    // Stopping loses every page at once; a stopped tracker reads no frames.
    showPage(2);
    engine.runFrame();
    ASSERT_TRUE(p2->isFound());
    tracker().stop();
    EXPECT_FALSE(p2->isFound());
    engine.runFrame();
    EXPECT_FALSE(p2->isFound());
    EXPECT_TRUE(tracker().start());
    engine.runFrame();
    EXPECT_TRUE(p2->isFound());

    // No camera picture: nothing can be in view.
    service->setCamera(chosenCamera(makeNoCamera()));
    engine.runFrame();
    EXPECT_FALSE(p2->isFound());
    EXPECT_FALSE(service->cameraPicture());
}

TEST_F(TrackingServiceTest, FoundLostHandlerSwitchesRenderersCollidersAndCanvasesUnderItsTarget) {
    start();
    activeSample();
    ScreenObject& p0 = target("P0")->object();
    p0.addComponent<FoundLostHandler>();
    // Takes effect while being added: the check on the next line runs before any frame.
    p0.addComponent<TurnOffMarker>();
    EXPECT_EQ(p0.getComponent<Renderer>(), nullptr) << "the marker removes the own drawing";
    // Put under the target after the handler, as the loader puts the media surface there.
    auto surface = p0.addChild(ScreenObject::create("Surface"));
    auto* renderer = surface->addComponent<Renderer>();
    // Placed one level deeper than the renderer, as is the canvas, so the handler has to reach all
    // descendants and not just direct children.
    auto* collider = surface->addChild(ScreenObject::create("Touch"))->addComponent<Collider>();
    auto* canvas =
        surface->addChild(ScreenObject::createUI("Panel", {10, 10}))->addComponent<Canvas>();
    auto* text = surface->addComponent<Text>();
    // Reads the live components at each call, in the order renderer, collider, canvas. The handler
    // changes nothing until a frame has run, so all three are still enabled at the first check.
    auto switched = [&] {
        return std::vector<bool>{renderer->enabled(), collider->enabled(), canvas->enabled()};
    };
    EXPECT_EQ(switched(), std::vector<bool>(3, true));

    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, false)) << "told the current status when it starts";
    showPage(0);
    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, true));
    EXPECT_TRUE(text->enabled()) << "other components are left alone";
    service->setCamera(chosenCamera(makeNoCamera()));
    engine.runFrame();
    EXPECT_EQ(switched(), std::vector<bool>(3, false));
    EXPECT_TRUE(text->enabled());
}

TEST_F(TrackingServiceTest, TargetsPlacedAheadOfTimeAreBoundByName) {
    TrackedTarget* placed = nullptr;
    // Captures a local by reference, which holds because the scene is built while this test is
    // running. The name is set before the dataset is activated, since that is when targets are
    // matched to it.
    sceneContent = [&](Engine& e) {
        auto page = ScreenObject::create("Page two");
        placed = page->addComponent<TrackedTarget>();
        placed->trackableName = "P2";
        e.addRoot(page);
    };
    start();
    activeSample();
    // The placed target comes first because it existed before activation, which then adds objects
    // only for the three names still unbound. A second P2 would show up here as a fifth entry.
    EXPECT_EQ(namesOf(service->targetBehaviours()),
              (std::vector<std::string>{"P2", "P0", "P1", "P3"}));
    EXPECT_EQ(target("P2"), placed);
    EXPECT_EQ(placed->object().name(), "Page two");
    showPage(2);
    engine.runFrame();
    EXPECT_TRUE(placed->isFound());
}

TEST_F(TrackingServiceTest, ADatasetWhoseSceneEndedGivesWayToTheSamePackageLoadedAgain) {
    start();
    DataSetPtr first = activeSample();
    // Only requests the change; the old scene and its targets live until the frame below ends, so
    // the second dataset is activated after that frame. The test never deactivates or destroys the
    // first set itself.
    engine.loadScene("scene");
    engine.runFrame();  // the scene is replaced at the end of this frame
    DataSetPtr second = activeSample();
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(tracker().activeDataSets(), std::vector<DataSetPtr>{second});
    showPage(1);
    engine.runFrame();
    EXPECT_TRUE(target("P1")->isFound());
}

TEST_F(TrackingServiceTest, PagesWithRefusedPicturesAreLeftOutAndTheOthersAreFound) {
    // A copy, because the sample is shared by the whole executable and must stay intact for other
    // tests. It keeps the name "sample", so saving it replaces the files from SetUp and
    // description() leads to it.
    Dataset hostile = *sampleDataset();
    // 100000 x 100000 is 10,000,000,000 pixels, 250 times the limit of 40,000,000 quoted in the
    // expected message.
    hostile.targets[1].picture = testing::pngClaiming(100000, 100000);
    hostile.targets[3].picture = testing::bmpFile();
    saveDataset(hostile, folder);
    start();
    DataSetPtr set = tracker().createDataSet();
    ASSERT_TRUE(set->load(description()));
    EXPECT_TRUE(
        log.contains("page P1 is left out: PNG: 100000x100000 is more than 40000000 pixels"));
    EXPECT_TRUE(log.contains("page P3 is left out: neither a PNG nor a JPEG picture"));
    ASSERT_TRUE(tracker().activateDataSet(set));
    EXPECT_EQ(namesOf(service->targetBehaviours()), (std::vector<std::string>{"P0", "P2"}));
    showPage(2);
    engine.runFrame();
    EXPECT_TRUE(target("P2")->isFound());
}

TEST_F(TrackingServiceTest, TrackerStartFailsWithoutACameraAndFocusIsRecorded) {
    start();
    // The source is the same kind as in the passing case below; the error text is what makes
    // start() fail here.
    service->setCamera({makeNoCamera(), std::nullopt, "camera device 7 could not be opened"});
    EXPECT_TRUE(log.contains("Camera: camera device 7 could not be opened"));
    EXPECT_FALSE(tracker().start());
    service->setCamera(chosenCamera(makeNoCamera()));
    EXPECT_TRUE(tracker().start()) << "no camera asked for is not a failure";

    EXPECT_TRUE(service->enabled());
    EXPECT_EQ(service->focusMode(), FocusMode::Normal);
    service->setFocusMode(FocusMode::ContinuousAuto);
    // Repeats the same mode on purpose: requests are counted, not changes, so two identical calls
    // give 2.
    service->setFocusMode(FocusMode::ContinuousAuto);
    EXPECT_EQ(service->focusMode(), FocusMode::ContinuousAuto);
    EXPECT_EQ(service->focusRequests(), 2);
}

TEST(CameraSetting, EachSettingOpensItsKindOrSaysWhyNot) {
    const fs::path folder = freshFolder("camera-setting");
    // Written first so that one picture path in the table exists; the missing.png case differs
    // from it only in having no file.
    cv::imwrite((folder / "desk.png").string(), drawBackground(3));
    struct Case {
        std::string setting;
        bool opens;
        std::string describes;
    } cases[] = {
        {"synthetic", true, ""},
        {"none", true, "no camera"},
        {(folder / "desk.png").string(), true, "desk.png"},
        {(folder / "missing.png").string(), false, ""},
        {(folder / "missing.mp4").string(), false, ""},
        {"/dev/brisklet-no-such-camera", false, ""},
    };
    for (const Case& c : cases) {
        ConfiguredCamera camera = openConfiguredCamera(c.setting);
        // A source is expected even when opening fails, so callers can describe it and ask for
        // frames without a null check; failure shows in the error text and in the absence of a
        // frame.
        ASSERT_TRUE(camera.source) << c.setting;
        EXPECT_EQ(camera.error.empty(), c.opens) << c.setting << ": " << camera.error;
        EXPECT_NE(camera.source->describe().find(c.describes), std::string::npos)
            << camera.source->describe();
        if (!c.opens) {
            EXPECT_FALSE(camera.source->newestFrame()) << "a failed camera shows nothing";
        }
    }
    std::string error;
    EXPECT_FALSE(setDeviceAutofocus("/dev/brisklet-no-such-camera", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // This path can be opened but is not a camera, so it gets past the open step that stopped the
    // previous call and fails at the autofocus request instead.
    EXPECT_FALSE(setDeviceAutofocus("/dev/null", error));
    EXPECT_NE(error.find("no autofocus"), std::string::npos) << error;
}

}  // namespace
}  // namespace brisklet
