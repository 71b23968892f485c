// The AR view handed to the drawing, made from the tracking server's published frame and the
// tree alone: a page of the sample dataset held in front of the synthetic camera, its target's
// media surface under a found/lost handler as the loader places it.

#include <gtest/gtest.h>

#include "TrackingServices.h"
#include "front/TrackedArView.h"
#include "platform/nodes/FoundLostHandler.h"
#include "platform/tracking/TrackingFixtures.h"

namespace brisklet {
namespace {

class TrackedArViewTest : public ::testing::Test {
protected:
    Log log{Log::Echo::Silent};
    Engine engine{log};
    SyntheticCamera* camera = nullptr;
    ImageTracker* tracker = nullptr;
    Renderer* surface = nullptr;

    void SetUp() override {
        auto synthetic = std::make_unique<SyntheticCamera>();
        camera = synthetic.get();
        tracker = &test::addTrackingServices(engine, log, std::move(synthetic)).tracker;
        engine.registerScene("ar", [](Engine&, const std::string&) {});
        engine.startWithScene("ar");
        const std::filesystem::path folder = testing::sampleFolder("view-");
        const DataSetId set = tracker->createDataSet();
        ASSERT_TRUE(tracker->loadDataSet(set, (folder / "sample.xml").string()));
        ASSERT_TRUE(tracker->activateDataSet(set));
        ScreenObject& p1 = target("P1")->object();
        p1.addComponent<FoundLostHandler>();
        surface = p1.addChild(ScreenObject::create("Surface"))->addComponent<Renderer>();
        camera->showPage(drawSamplePage(1), *namedPose("left"));
    }
    TrackedTarget* target(std::string_view name) {
        for (TrackedTarget* t : tracker->targetBehaviours())
            if (t->trackableName == name) return t;
        return nullptr;
    }
};

TEST_F(TrackedArViewTest, APageInViewIsDrawnOnItsCornersWithTheSurfacesUnderItsTarget) {
    EXPECT_FALSE(trackedArView(engine).camera) << "nothing pumped yet";
    engine.runFrame();
    // Without pictures yet (a video not at its first frame), the page shows nothing of itself.
    EXPECT_TRUE(trackedArView(engine).pages.empty());
    surface->mainTexture = std::make_shared<Texture>(16, 9, "video");
    const ArView view = trackedArView(engine);
    ASSERT_TRUE(view.camera);
    ASSERT_EQ(view.pages.size(), 1u);
    EXPECT_EQ(view.pages[0].corners, target("P1")->corners());
    // The target's own renderer (no turn-off marker here) has no picture: only the surface.
    EXPECT_EQ(view.pages[0].surfaces, (std::vector<const Renderer*>{surface}));
    // The page's proportions as printed, for the media to keep their own inside it.
    const Vec2 printed = target("P1")->printedSize();
    ASSERT_GT(printed.y, 0);
    EXPECT_FLOAT_EQ(view.pages[0].aspect, printed.x / printed.y);
}

TEST_F(TrackedArViewTest, WhatTheFrameOrTheTreeLeavesOutIsNotDrawn) {
    engine.runFrame();
    surface->mainTexture = std::make_shared<Texture>(16, 9, "video");
    ASSERT_EQ(trackedArView(engine).pages.size(), 1u);

    // Disabled surfaces: the camera picture alone.
    const auto renderers = target("P1")->object().getComponentsInChildren<Renderer>();
    for (Renderer* r : renderers) r->setEnabled(false);
    ArView view = trackedArView(engine);
    EXPECT_TRUE(view.camera);
    EXPECT_TRUE(view.pages.empty());
    for (Renderer* r : renderers) r->setEnabled(true);

    // A page whose target object is gone.
    tracker->destroyTargetObjects(*target("P1"), DestroyObjects::Yes);
    view = trackedArView(engine);
    EXPECT_TRUE(view.camera);
    EXPECT_TRUE(view.pages.empty());

    // A stopped tracker: no AR view at all, in the same frame.
    tracker->stop();
    EXPECT_FALSE(trackedArView(engine).camera);
}

}  // namespace
}  // namespace brisklet
