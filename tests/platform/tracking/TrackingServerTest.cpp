// The desktop tracking server on its own, pumped by hand as the engine pumps it: the dataset
// operations and their handles, the published frame on real recognition of pages drawn by the
// synthetic camera, what takes pages out of it at once, and the configured camera.

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "HostilePictures.h"
#include "platform/tracking/DesktopTrackingServer.h"
#include "platform/tracking/TrackingFixtures.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;
using testing::freshFolder;
using testing::sampleDataset;

// Gives each test its own server, a silent log, a folder holding a saved copy of the sample
// dataset, and a synthetic camera whose picture the test chooses. A page reaches the published
// frame by one path: a dataset is created, loaded and activated, the page is put before the
// camera, and a pump reads and recognises the picture. showPage draws from the same seeds as the
// sample dataset, so seed 2 must come back as target P2, under the id the last load gave it.
// Results are read from server.frame() between pumps. The closing CameraSetting test does without
// the fixture and opens cameras directly.
class TrackingServerTest : public ::testing::Test {
protected:
    // Declared before the server that is built on it, so it is constructed first and destroyed
    // last.
    Log log{Log::Echo::Silent};
    DesktopTrackingServer server{log};
    SyntheticCamera* camera = nullptr;  // the server's, until a test replaces it
    fs::path folder;

    void SetUp() override {
        // The folder name includes the running test's name and the folder is emptied first, so
        // files that one test damages or overwrites cannot reach another.
        folder = testing::sampleFolder("server-");
        auto synthetic = std::make_unique<SyntheticCamera>();
        // Taken before the move, because the unique_ptr is null once the server has been given the
        // camera.
        camera = synthetic.get();
        server.setCameraSource(std::move(synthetic));
    }
    std::string description() const { return (folder / "sample.xml").string(); }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions return without a value and
    // so do not compile in a function that returns an id.
    DataSetId activeSample() {
        const DataSetId set = server.createDataSet();
        EXPECT_TRUE(server.loadDataSet(set, description()));
        EXPECT_TRUE(server.activateDataSet(set));
        return set;
    }
    // Looks the id up by name because each load hands out new ids; call it after the last load. A
    // name that is not in the set gives a default TargetId.
    TargetId idOf(DataSetId set, std::string_view name) const {
        for (const TargetInfo& t : server.targets(set))
            if (t.name == name) return t.id;
        return {};
    }
    std::vector<std::string> names(DataSetId set) const {
        std::vector<std::string> out;
        for (const TargetInfo& t : server.targets(set)) out.push_back(t.name);
        return out;
    }
    // The pose name is dereferenced unchecked, so it must be one that namedPose knows. Call this
    // only while the fixture's camera is still the server's, that is, before any setCamera.
    void showPage(int page, const char* pose = "centre") {
        camera->showPage(drawSamplePage(static_cast<unsigned>(page)), *namedPose(pose));
    }
    void pump() { server.pump(1.0 / 30); }
};

// Compared as a whole vector, so the order of the targets counts as well as their names.
const std::vector<std::string> kPages = {"P0", "P1", "P2", "P3"};

// Walks one handle through its whole life. A destroyed handle stays recognisable: it reports
// Destroyed, while a default id that was never handed out reports Unknown.
TEST_F(TrackingServerTest, ADataSetGoesFromEmptyToLoadedToActiveAndIsDestroyedForGood) {
    const DataSetId set = server.createDataSet();
    EXPECT_TRUE(set);
    EXPECT_NE(server.createDataSet(), set) << "every dataset its own id";
    EXPECT_EQ(server.dataSet(set).state, DataSetState::Empty);
    EXPECT_TRUE(server.targets(set).empty());
    EXPECT_FALSE(server.activateDataSet(set)) << "an empty dataset cannot be activated";

    ASSERT_TRUE(server.loadDataSet(set, description()));
    EXPECT_EQ(server.dataSet(set).state, DataSetState::Loaded);
    EXPECT_EQ(server.dataSet(set).path, description());
    EXPECT_EQ(names(set), kPages);
    // A copy, so the ids of the first load are still there to compare after the second load
    // replaces them.
    const std::vector<TargetInfo> first = server.targets(set);
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i].id, first[0].id);
    EXPECT_TRUE(server.targetPicture(first[2].id)) << "the page picture the dataset keeps";
    EXPECT_FALSE(server.targetPicture(TargetId{9999}));

    // Loaded again, its targets get new ids; activating twice is once.
    ASSERT_TRUE(server.loadDataSet(set, description()));
    EXPECT_NE(server.targets(set)[0].id, first[0].id);
    EXPECT_TRUE(server.activateDataSet(set));
    EXPECT_TRUE(server.activateDataSet(set));
    EXPECT_EQ(server.activeDataSets(), std::vector<DataSetId>{set});
    EXPECT_EQ(server.dataSet(set).state, DataSetState::Active);
    EXPECT_FALSE(server.loadDataSet(set, description())) << "not into an active dataset";

    EXPECT_TRUE(server.deactivateDataSet(set));
    // Unlike activation, which may be repeated, a second deactivation reports failure.
    EXPECT_FALSE(server.deactivateDataSet(set));
    EXPECT_TRUE(server.activeDataSets().empty());

    EXPECT_TRUE(server.activateDataSet(set));
    EXPECT_TRUE(server.destroyDataSet(set));
    EXPECT_TRUE(server.activeDataSets().empty()) << "destroying deactivates first";
    EXPECT_EQ(server.dataSet(set).state, DataSetState::Destroyed);
    EXPECT_TRUE(server.targets(set).empty());
    EXPECT_FALSE(server.destroyDataSet(set));
    EXPECT_FALSE(server.activateDataSet(set));
    EXPECT_FALSE(server.loadDataSet(set, description()));
    EXPECT_EQ(server.dataSet(DataSetId{}).state, DataSetState::Unknown);
    EXPECT_FALSE(server.loadDataSet(DataSetId{77}, description()));
}

TEST_F(TrackingServerTest, LoadFailsWithAReasonForPathsItCannotUse) {
    // The element is never closed, so this is not well-formed XML; the error has to name the file.
    std::ofstream(folder / "broken.xml") << "<BriskletDataset version=\"1\"><ImageTarget";
    // The description is intact, but the data file beside it with the same stem is cut to half its
    // size, so loading fails while reading the data, not the XML.
    fs::copy_file(folder / "sample.xml", folder / "short.xml");
    const auto data = fs::file_size(folder / "sample.dat");
    fs::copy_file(folder / "sample.dat", folder / "short.dat");
    fs::resize_file(folder / "short.dat", data / 2);
    struct Case {
        std::string path, reason;
    } cases[] = {
        {"sample.xml", "not an absolute path"},
        {(folder / "missing.xml").string(), "cannot open"},
        {(folder / "broken.xml").string(), "broken.xml"},
        {(folder / "short.xml").string(), "ends inside"},
    };
    // A new dataset for each path, so the Empty state afterwards shows that a failed load leaves
    // nothing behind and does not depend on the case before it.
    for (const Case& c : cases) {
        const DataSetId set = server.createDataSet();
        const Result<> loaded = server.loadDataSet(set, c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
        EXPECT_EQ(server.dataSet(set).state, DataSetState::Empty);
    }
    EXPECT_TRUE(log.entries().empty()) << "the caller decides what to log";
}

TEST_F(TrackingServerTest, APageInViewIsPublishedWithItsIdStatusAndCornersAndLeavesWithIt) {
    EXPECT_TRUE(server.frame().pages.empty());
    const DataSetId set = activeSample();
    showPage(2, "tilted");
    pump();
    ASSERT_EQ(server.frame().pages.size(), 1u);
    // Copied, because the pumps below replace the published frame while the target id is still
    // needed.
    const TrackedPage page = server.frame().pages[0];
    EXPECT_EQ(page.target, idOf(set, "P2"));
    EXPECT_EQ(page.status, TargetStatus::Detected);
    // The true outline comes from the pose itself; each corner may be off by up to 4 pixels in x
    // and in y.
    const Quad truth = poseCorners(drawSamplePage(2).size(), *namedPose("tilted"));
    for (std::size_t i = 0; i < truth.size(); ++i) {
        EXPECT_NEAR(page.corners[i].x, truth[i].x, 4.0) << i;
        EXPECT_NEAR(page.corners[i].y, truth[i].y, 4.0) << i;
    }
    // The same page in a second frame moves from Detected to Tracked.
    pump();
    ASSERT_NE(server.frame().page(page.target), nullptr);
    EXPECT_EQ(server.frame().page(page.target)->status, TargetStatus::Tracked);
    TexturePtr picture = server.frame().picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, kCameraSize.width);
    EXPECT_EQ(picture->height, kCameraSize.height);

    camera->hidePage();
    // The page may outlast its disappearance by a few frames: up to three pumps are allowed, and
    // the loop stops as soon as the frame is empty.
    for (int i = 0; i < 3 && !server.frame().pages.empty(); ++i) pump();
    EXPECT_TRUE(server.frame().pages.empty());
    EXPECT_TRUE(server.frame().picture()) << "the desk is still in the picture";
}

// Each of these takes the page out of the published frame in the same call; the picture goes
// too when nothing is tracked any more.
TEST_F(TrackingServerTest, StoppingDisablingDeactivatingAndDestroyingEmptyTheFrameAtOnce) {
    // Each way of taking the page away is paired with the call that brings it back. Destroying has
    // no way back, so its undo is null and the loop skips the second half.
    struct Case {
        const char* what;
        std::function<void(DesktopTrackingServer&, DataSetId)> act;
        std::function<void(DesktopTrackingServer&, DataSetId)> undo;
    } cases[] = {
        {"stop", [](auto& s, DataSetId) { s.stop(); },
         [](auto& s, DataSetId) { EXPECT_TRUE(s.start()); }},
        {"disable", [](auto& s, DataSetId) { s.setEnabled(false); },
         [](auto& s, DataSetId) { s.setEnabled(true); }},
        {"deactivate", [](auto& s, DataSetId set) { EXPECT_TRUE(s.deactivateDataSet(set)); },
         [](auto& s, DataSetId set) { EXPECT_TRUE(s.activateDataSet(set)); }},
        {"destroy", [](auto& s, DataSetId set) { EXPECT_TRUE(s.destroyDataSet(set)); }, nullptr},
    };
    // Shown once for all cases: the camera keeps the page in view throughout, so an empty frame
    // can only come from the act under test.
    showPage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataSetId set = activeSample();
        pump();
        ASSERT_EQ(server.frame().pages.size(), 1u);
        c.act(server, set);
        EXPECT_TRUE(server.frame().pages.empty());
        EXPECT_FALSE(server.frame().picture());
        pump();
        EXPECT_TRUE(server.frame().pages.empty()) << "and it reads no frames";
        if (!c.undo) continue;
        c.undo(server, set);
        pump();
        EXPECT_EQ(server.frame().pages.size(), 1u) << "back in the next pump";
        // Removes this round's dataset, so the next round again has a single active set and
        // expects exactly one page.
        EXPECT_TRUE(server.destroyDataSet(set));
    }
}

TEST_F(TrackingServerTest, TheCameraPictureIsMadeOnlyWhenAskedForAndOncePerPump) {
    activeSample();
    for (int i = 0; i < 3; ++i) pump();
    TexturePtr picture = server.frame().picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->version, 1u) << "three pumps nobody drew, one conversion";
    EXPECT_EQ(server.frame().picture()->version, 1u) << "the same frame is not made twice";
    pump();
    // Asking for the picture is what triggers the conversion, so this line must come before the
    // version check: the pump alone leaves the version at 1, and this call raises it to 2 in the
    // texture already held.
    EXPECT_EQ(server.frame().picture(), picture) << "one texture, refilled";
    EXPECT_EQ(picture->version, 2u);

    // No camera picture: nothing can be in view, and there is no picture to draw behind it.
    showPage(0);
    pump();
    // Makes sure a page was in view first, so the empty frame below is the effect of removing the
    // camera.
    ASSERT_EQ(server.frame().pages.size(), 1u);
    ASSERT_TRUE(server.setCamera(CameraChoice::of(CameraKind::None)));
    pump();
    EXPECT_TRUE(server.frame().pages.empty());
    EXPECT_FALSE(server.frame().picture());
}

TEST_F(TrackingServerTest, APagePictureHandedToTheCameraIsRecognised) {
    const DataSetId set = activeSample();
    // The picture comes from the loaded dataset itself, so what the server hands out for a target
    // must be good enough to be recognised as that target.
    const TexturePtr p3 = server.targetPicture(idOf(set, "P3"));
    ASSERT_TRUE(p3);
    ASSERT_TRUE(server.setCamera(CameraChoice::showingPage(p3, "rotated")));
    EXPECT_EQ(server.describeCamera(), "synthetic page");
    pump();
    ASSERT_EQ(server.frame().pages.size(), 1u);
    EXPECT_EQ(server.frame().pages[0].target, idOf(set, "P3"));

    // An unknown pose name is refused with an error that quotes it, and a null picture is refused
    // too.
    EXPECT_NE(server.setCamera(CameraChoice::showingPage(p3, "sideways")).error().find("sideways"),
              std::string::npos);
    EXPECT_FALSE(server.setCamera(CameraChoice::showingPage(nullptr, "centre")));
}

TEST_F(TrackingServerTest, PagesWithRefusedPicturesAreLeftOutAndTheOthersAreFound) {
    // Changed in a copy, because the sample dataset is shared by all tests in the executable.
    // Saving it replaces the good files that SetUp wrote.
    Dataset hostile = *sampleDataset();
    hostile.targets[1].picture = testing::pngClaiming(100000, 100000);
    hostile.targets[3].picture = testing::bmpFile();
    EXPECT_TRUE(saveDataset(hostile, folder));
    const DataSetId set = server.createDataSet();
    // Loading still succeeds: a refused picture costs only its own page and leaves a log entry
    // with the reason.
    ASSERT_TRUE(server.loadDataSet(set, description()));
    EXPECT_TRUE(
        log.contains("page P1 is left out: PNG: 100000x100000 is more than 40000000 pixels"));
    EXPECT_TRUE(log.contains("page P3 is left out: neither a PNG nor a JPEG picture"));
    EXPECT_EQ(names(set), (std::vector<std::string>{"P0", "P2"}));
    ASSERT_TRUE(server.activateDataSet(set));
    // P2 is third in the file but second among the pages kept, so a mix-up between the two
    // numberings would publish the wrong id here.
    showPage(2);
    pump();
    ASSERT_EQ(server.frame().pages.size(), 1u);
    EXPECT_EQ(server.frame().pages[0].target, idOf(set, "P2"));
}

TEST_F(TrackingServerTest, StartFailsWhileTheCameraAskedForIsMissingAndFocusIsRecorded) {
    const Result<> opened = server.setCamera(cameraChoice("/dev/brisklet-no-such-camera"));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("is not a camera device"), std::string::npos) << opened.error();
    EXPECT_EQ(server.describeCamera(), "no camera");
    // The failed choice is remembered: start repeats its reason until another camera is set, and
    // "none" clears it.
    const Result<> started = server.start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("is not a camera device"), std::string::npos);
    EXPECT_TRUE(server.setCamera(cameraChoice("none")));
    EXPECT_TRUE(server.start()) << "no camera asked for is not a failure";

    EXPECT_TRUE(server.enabled());
    EXPECT_EQ(server.focusMode(), FocusMode::Normal);
    server.setFocusMode(FocusMode::ContinuousAuto);
    // Setting the same mode again still counts, so two calls give two requests.
    server.setFocusMode(FocusMode::ContinuousAuto);
    EXPECT_EQ(server.focusMode(), FocusMode::ContinuousAuto);
    EXPECT_EQ(server.focusRequests(), 2);
}

TEST(CameraSetting, EachSettingOpensItsKindOrSaysWhyNot) {
    const fs::path folder = freshFolder("camera-setting");
    cv::imwrite((folder / "desk.png").string(), drawBackground(3));
    struct Case {
        std::string setting;
        CameraKind kind;
        bool opens;
        std::string describes;
    } cases[] = {
        {"synthetic", CameraKind::Synthetic, true, "synthetic desk"},
        {"none", CameraKind::None, true, "no camera"},
        {(folder / "desk.png").string(), CameraKind::Image, true, "desk.png"},
        {(folder / "missing.png").string(), CameraKind::Image, false, ""},
        {(folder / "missing.mp4").string(), CameraKind::Video, false, ""},
        {"/dev/brisklet-no-such-camera", CameraKind::Device, false, ""},
        {"-1", CameraKind::Video, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const CameraChoice choice = cameraChoice(c.setting);
        EXPECT_EQ(choice.kind, c.kind);
        Result<ConfiguredCamera> camera = openCamera(choice);
        ASSERT_EQ(camera.ok(), c.opens) << (camera ? "" : camera.error());
        if (c.opens) {
            EXPECT_NE(camera->source->describe().find(c.describes), std::string::npos);
        }
    }
    const Result<> missing = setDeviceAutofocus("/dev/brisklet-no-such-camera");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos) << missing.error();
    // This device can be opened but has no focus control, so it fails one step later than the
    // missing path above, with a different reason.
    const Result<> null = setDeviceAutofocus("/dev/null");
    ASSERT_FALSE(null);
    EXPECT_NE(null.error().find("no autofocus"), std::string::npos) << null.error();
}

}  // namespace
}  // namespace brisklet
