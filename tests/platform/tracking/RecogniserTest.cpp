#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/Recogniser.h"
#include "platform/tracking/SharedLayout.h"
#include "platform/tracking/TrackingFixtures.h"

namespace brisklet {
namespace {

using testing::sampleDataset;

constexpr double kCornerTolerance = 3;  // pixels, at 640x480

std::vector<std::string> foundNames(const Recogniser& recogniser) {
    std::vector<std::string> names;
    for (const TargetResult& r : recogniser.results()) {
        if (r.status != TargetStatus::NotFound) names.push_back(r.target->name);
    }
    return names;
}

Recogniser recogniserOf(std::shared_ptr<const Dataset> dataset) {
    Recogniser recogniser;
    recogniser.addDataset(std::move(dataset));
    return recogniser;
}

// Lays `cover` over the part of the frame where `toFrame` puts `band`, a quadrangle of page
// pixels: a hand or another book over the page.
void coverBand(cv::Mat& frame, const cv::Matx33d& toFrame, const std::vector<cv::Point2f>& band,
               const cv::Mat& cover) {
    std::vector<cv::Point2f> covered;
    cv::perspectiveTransform(band, covered, toFrame);
    cv::Mat mask = cv::Mat::zeros(frame.size(), CV_8U);
    cv::fillConvexPoly(mask, std::vector<cv::Point>(covered.begin(), covered.end()), 255);
    cover.copyTo(frame, mask);
}

TEST(Recogniser, FindsEveryPageInEveryPoseWithItsOutline) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(3);
    for (const ImageTarget& page : sampleDataset()->targets) {
        const cv::Mat picture = decodePicture(page);
        for (std::string_view pose : poseNames()) {
            SCOPED_TRACE(page.name + " " + std::string(pose));
            camera.showPage(picture, *namedPose(pose));
            recogniser.reset();
            recogniser.processFrame(*camera.newestFrame());
            ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{page.name});
            const TargetResult* r = recogniser.result(page.name);
            EXPECT_EQ(r->status, TargetStatus::Detected);
            EXPECT_LT(cornerError(r->corners, poseCorners(picture.size(), *namedPose(pose))),
                      kCornerTolerance);
        }
    }
}

TEST(Recogniser, FindsPagesAcrossScales) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(4);
    const cv::Mat picture = decodePicture(sampleDataset()->targets[2]);
    for (float height : {190.f, 260.f, 330.f, 420.f}) {
        for (float tilt : {0.f, 25.f}) {
            SCOPED_TRACE(std::to_string(height) + " tilt " + std::to_string(tilt));
            const PagePose pose{{330, 235}, height, -12, tilt};
            camera.showPage(picture, pose);
            recogniser.reset();
            recogniser.processFrame(*camera.newestFrame());
            ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"P2"});
            EXPECT_LT(
                cornerError(recogniser.result("P2")->corners, poseCorners(picture.size(), pose)),
                kCornerTolerance);
        }
    }
}

TEST(Recogniser, FindsPagesInDimBlurredNoisyFrames) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(14);
    const cv::Mat picture = decodePicture(sampleDataset()->targets[0]);
    cv::RNG rng(14);
    for (std::string_view name : {"centre", "tilted", "far"}) {
        SCOPED_TRACE(std::string(name));
        camera.showPage(picture, *namedPose(name));
        cv::Mat frame, noise(kCameraSize, CV_16SC3);
        cv::GaussianBlur(*camera.newestFrame(), frame, {5, 5}, 1.2);
        frame.convertTo(frame, CV_16SC3, 0.6, 30);  // dimmer, flatter light
        rng.fill(noise, cv::RNG::NORMAL, 0, 6);
        frame += noise;
        frame.convertTo(frame, CV_8UC3);
        recogniser.reset();
        recogniser.processFrame(frame);
        ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"P0"});
        EXPECT_LT(cornerError(recogniser.result("P0")->corners,
                              poseCorners(picture.size(), *namedPose(name))),
                  kCornerTolerance);
    }
}

// The box photograph beside drawn pages: a dataset with a real picture in it.
std::shared_ptr<const Dataset> boxDataset() {
    static const std::shared_ptr<const Dataset> dataset = [] {
        auto d = std::make_shared<Dataset>(Dataset{"box", {}});
        d->targets.push_back(
            makeImageTarget("box", cv::imread(BRISKLET_FIXTURES_DIR "/opencv-samples/box.png"),
                            0.2f)
                .value());
        for (int i = 0; i < 3; ++i) {  // beside other pages, so the index has to tell them apart
            d->targets.push_back(makeImageTarget("P" + std::to_string(i),
                                                 drawSamplePage(static_cast<unsigned>(i)), 0.21f)
                                     .value());
        }
        return d;
    }();
    return dataset;
}

// Pages the camera sees larger than their stored picture, out of focus, in dim light or
// steeply. Each case once failed: close-ups were refused as implausible outlines (the drawn
// page at 3x, whose pairs' homography threw the far corners out), soft frames
// gave too few corners at full resolution (and at sigma 4 too few that agreed closely to
// confirm the page), dim frames left the pose a few pixels off, and steep views matched too
// few features of the page seen square on.
TEST(Recogniser, FindsPagesCloseUpSoftAndDimWithTheirOutline) {
    Recogniser recogniser = recogniserOf(boxDataset());
    const cv::Mat desk = drawBackground(21);
    struct Case {
        const char* what;
        const char* page;
        PagePose pose;
        double blur;      // Gaussian sigma, 0 for none
        double contrast;  // 1 for unchanged
        double tolerance;
    };
    const Case cases[] = {
        {"close-up 2x", "box", {{300, 260}, 2 * 223, 0, 0}, 0, 1, 1},
        {"close-up 3x", "box", {{340, 220}, 3 * 223, 0, 0}, 0, 1, 1},
        {"close-up 4x", "box", {{300, 230}, 4 * 223, 0, 0}, 0, 1, 1},
        {"close-up 3x", "P2", {{420, 120}, 3 * 640, 0, 0}, 0, 1, 1},
        {"blur sigma 3", "P1", {{320, 240}, 300, 10, 0}, 3, 1, 3},
        {"blur sigma 4", "P0", {{315, 245}, 280, 7, 0}, 4, 1, 1},
        {"blur sigma 4, leaned back", "P0", {{315, 245}, 280, 7, 30}, 4, 1, 1},
        {"blur sigma 4, leaned back", "P2", {{315, 245}, 280, 7, 30}, 4, 1, 1},
        {"dim", "P1", {{320, 240}, 300, -10, 0}, 0, 0.6, 1},
        {"tilt 65", "box", {{320, 250}, 260, 5, 65}, 0, 1, 3},
        {"tilt -65", "box", {{320, 230}, 260, -5, -65}, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat picture = decodePicture(*boxDataset()->find(c.page));
        cv::Mat frame = renderPage(desk, picture, poseHomography(picture.size(), c.pose));
        if (c.blur > 0) cv::GaussianBlur(frame, frame, {}, c.blur);
        frame.convertTo(frame, -1, c.contrast, (1 - c.contrast) * 128 - (c.contrast < 1) * 64);
        recogniser.reset();
        recogniser.processFrame(frame);
        ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{c.page});
        EXPECT_LT(
            cornerError(recogniser.result(c.page)->corners, poseCorners(picture.size(), c.pose)),
            c.tolerance);
    }
}

// A page of fine, faint grain, as a photograph of wood or sand: blurs of a few pixels leave none
// of the corners its sharp levels were indexed by, only those of its blurred levels.
cv::Mat drawGrain(unsigned seed) {
    cv::Mat noise(640, 480, CV_32F), grey, page;
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0, 1);
    cv::GaussianBlur(noise, noise, {}, 4);
    cv::Scalar mean, spread;
    cv::meanStdDev(noise, mean, spread);
    noise.convertTo(grey, CV_8U, 25 / spread[0], 190 - 25 * mean[0] / spread[0]);
    cv::cvtColor(grey, page, cv::COLOR_GRAY2BGR);
    return page;
}

// Blurred by 3.5 pixels, the grain page was found in one of these frames before its blurred levels
// were indexed. A grain of another seed, blurred alike, is not taken for it; nor is the page
// packed without blurred levels (a dataset made before them) taken for another page.
TEST(Recogniser, FindsAFinelyGrainedPageInABlurredFrame) {
    auto dataset = std::make_shared<Dataset>(*sampleDataset());
    dataset->targets.push_back(makeImageTarget("grain", drawGrain(7), 0.21f).value());
    auto packedBefore = std::make_shared<Dataset>(*dataset);
    PageFeatures& sharp = packedBefore->targets.back().page;
    const std::size_t sharpCount = sharpFeatureCount(sharp);
    ASSERT_LT(sharpCount, sharp.features.keypoints.size());
    sharp.features.keypoints.resize(sharpCount);
    sharp.features.descriptors =
        sharp.features.descriptors.rowRange(0, static_cast<int>(sharpCount));
    const cv::Mat picture = decodePicture(dataset->targets.back());
    const cv::Mat foreign = drawGrain(8);
    for (const PagePose& pose :
         {PagePose{{320, 240}, 300, -8, 0}, PagePose{{300, 250}, 280, 6, 0},
          PagePose{{335, 235}, 320, 0, 0}, PagePose{{315, 240}, 300, 12, 20}}) {
        SCOPED_TRACE(pose.rotation);
        const cv::Mat desk = drawBackground(40 + static_cast<unsigned>(pose.rotation + 10));
        cv::Mat frame = renderPage(desk, picture, poseHomography(picture.size(), pose));
        cv::Mat other = renderPage(desk, foreign, poseHomography(foreign.size(), pose));
        cv::GaussianBlur(frame, frame, {}, 3.5);
        cv::GaussianBlur(other, other, {}, 3.5);
        Recogniser recogniser = recogniserOf(dataset);
        recogniser.processFrame(frame);
        ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"grain"});
        EXPECT_LT(
            cornerError(recogniser.result("grain")->corners, poseCorners(picture.size(), pose)),
            kCornerTolerance);
        recogniser.reset();
        recogniser.processFrame(other);
        EXPECT_TRUE(foundNames(recogniser).empty());
        Recogniser before = recogniserOf(packedBefore);
        before.processFrame(frame);
        const std::vector<std::string> found = foundNames(before);
        EXPECT_TRUE(found.empty() || found == std::vector<std::string>{"grain"});
    }
}

// A page printed boldly in one half and faintly in the other, the bold half under a hand: its
// strongest corners are all hidden, so it is found only if the faint half was indexed too.
TEST(Recogniser, FindsAPageByItsFaintHalfWhenTheBoldHalfIsCovered) {
    cv::Mat page = drawSamplePage(31);
    const cv::Rect faint(0, page.rows / 2, page.cols, page.rows - page.rows / 2);
    page(faint).convertTo(page(faint), -1, 0.35, 0.65 * 245);
    auto dataset = std::make_shared<Dataset>(*sampleDataset());
    dataset->targets.push_back(makeImageTarget("half", page, 0.21f).value());
    Recogniser recogniser = recogniserOf(dataset);
    const cv::Mat picture = decodePicture(*dataset->find("half"));
    const cv::Mat hand = drawBackground(33);
    for (const PagePose& pose : {PagePose{{320, 240}, 400, 0, 0}, PagePose{{300, 250}, 300, 8, 0},
                                 PagePose{{340, 230}, 360, -6, 20}}) {
        SCOPED_TRACE(pose.height);
        const cv::Matx33d toFrame = poseHomography(picture.size(), pose);
        cv::Mat frame = renderPage(drawBackground(32), picture, toFrame);
        // The hand reaches a little past the middle.
        const float w = static_cast<float>(picture.cols), h = 0.55f * picture.rows;
        coverBand(frame, toFrame, {{0, 0}, {w, 0}, {w, h}, {0, h}}, hand);
        recogniser.reset();
        recogniser.processFrame(frame);
        ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"half"});
        // The hidden corners are extrapolated from the faint half alone, whose few pairs leave
        // a tilt poorly fixed: near, not exact (the robustness benchmark measures placement).
        EXPECT_LT(
            cornerError(recogniser.result("half")->corners, poseCorners(picture.size(), pose)),
            0.15 * pose.height);
    }
}

// A page with its left 60 % under a hand or another book: the pairs on the strip left in view
// fix a similarity well, while a homography fitted to them may throw the hidden corners
// anywhere. Each case was once refused as an implausible outline.
TEST(Recogniser, FindsAPageMostlyCovered) {
    Recogniser recogniser = recogniserOf(boxDataset());
    struct Case {
        const char* page;
        PagePose pose;
        unsigned desk;  // seed of the desk under the page, and of the cover
    };
    const Case cases[] = {
        {"P0", {{326.0f, 249.3f}, 300, 13.8f, 0}, 105},
        {"P1", {{338.9f, 227.5f}, 300, 2.6f, -15.0f}, 174},
        {"P2", {{328.1f, 233.0f}, 300, 9.4f, 0}, 27},
        {"P2", {{335.4f, 219.4f}, 300, 10.3f, 0}, 155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " on desk " + std::to_string(c.desk));
        const cv::Mat picture = decodePicture(*boxDataset()->find(c.page));
        const cv::Matx33d toFrame = poseHomography(picture.size(), c.pose);
        cv::Mat frame = renderPage(drawBackground(100 + c.desk), picture, toFrame);
        const float w = 0.6f * static_cast<float>(picture.cols),
                    h = static_cast<float>(picture.rows);
        coverBand(frame, toFrame, {{0, 0}, {w, 0}, {w, h}, {0, h}}, drawBackground(500 + c.desk));
        recogniser.reset();
        recogniser.processFrame(frame);
        EXPECT_EQ(foundNames(recogniser), std::vector<std::string>{c.page});
        if (const TargetResult* r = recogniser.result(c.page);
            r->status != TargetStatus::NotFound) {
            EXPECT_LT(cornerError(r->corners, poseCorners(picture.size(), c.pose)),
                      kCornerTolerance);
        }
    }
}

// A faintly printed page with about two thirds of it covered: the strip in view has too few
// strong corners for its votes to agree on a pose (each case was missed so), and a second
// look with fainter corners finds it. Its look-alikes, covered alike, are not taken for it:
// the same page mirrored, and a page of the same kind that no dataset holds.
TEST(Recogniser, FindsAFaintPageMostlyCoveredButNotItsLookAlikes) {
    const auto faint = [](unsigned seed) {
        cv::Mat page = drawSamplePage(seed);
        page.convertTo(page, -1, 0.35, 0.65 * 245);
        return page;
    };
    auto dataset = std::make_shared<Dataset>(*sampleDataset());
    dataset->targets.push_back(makeImageTarget("faint", faint(41), 0.21f).value());
    Recogniser recogniser = recogniserOf(dataset);
    const cv::Mat picture = decodePicture(*dataset->find("faint"));
    cv::Mat mirrored;
    cv::flip(picture, mirrored, 1);
    const std::pair<const char*, cv::Mat> alikes[] = {
        {"mirrored", mirrored},
        {"unknown", decodePicture(makeImageTarget("unknown", faint(42), 0.21f).value())}};
    struct Case {
        PagePose pose;
        float covered;  // share of the page's width, from the left
    };
    const Case cases[] = {{{{320, 240}, 360, 8, 0}, 0.65f}, {{{330, 230}, 300, -10, 0}, 0.63f}};
    const auto shown = [](const cv::Mat& page, const Case& c) {
        const cv::Matx33d toFrame = poseHomography(page.size(), c.pose);
        cv::Mat frame = renderPage(drawBackground(60), page, toFrame);
        const float w = c.covered * static_cast<float>(page.cols),
                    h = static_cast<float>(page.rows);
        coverBand(frame, toFrame, {{0, 0}, {w, 0}, {w, h}, {0, h}}, drawBackground(70));
        return frame;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.covered);
        recogniser.reset();
        recogniser.processFrame(shown(picture, c));
        ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"faint"});
        EXPECT_LT(
            cornerError(recogniser.result("faint")->corners, poseCorners(picture.size(), c.pose)),
            kCornerTolerance);
        for (const auto& [name, alike] : alikes) {
            SCOPED_TRACE(name);
            recogniser.reset();
            recogniser.processFrame(shown(alike, c));
            EXPECT_TRUE(foundNames(recogniser).empty());
        }
    }
    // Without a picture that decodes, the strip in view cannot be checked: the page is not
    // taken on its pairs alone.
    auto broken = std::make_shared<Dataset>(*dataset);
    broken->targets.back().picture = {0xff, 0xd8, 0x00};
    Recogniser withoutPicture = recogniserOf(broken);
    withoutPicture.processFrame(shown(picture, cases[0]));
    EXPECT_TRUE(foundNames(withoutPicture).empty());
}

TEST(Recogniser, FindsNothingWithoutAPage) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(5);
    std::vector<cv::Mat> frames;
    for (unsigned seed : {5u, 6u, 7u}) frames.push_back(drawBackground(seed));
    camera.showPage(drawSamplePage(4242), *namedPose("centre"));  // a page of no dataset
    frames.push_back(*camera.newestFrame());
    frames.push_back(cv::imread(BRISKLET_FIXTURES_DIR "/opencv-samples/box_in_scene.png"));
    frames.push_back(cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        recogniser.processFrame(frames[i]);
        EXPECT_TRUE(foundNames(recogniser).empty()) << "frame " << i;
    }
}

// Pages of one book print the same header and border. A page of that layout that the dataset
// does not hold shows them as the others do, and is taken for none of them: what the pages
// share neither votes nor confirms. The pages it holds are still found.
TEST(Recogniser, APageOfTheSameLayoutThatTheDatasetDoesNotHoldIsNotTaken) {
    const auto layout = [](unsigned seed) {
        cv::Mat page = drawSamplePage(seed);
        const cv::Mat frame = drawSamplePage(900);  // header, footer and margin of the book
        frame(cv::Rect(0, 0, 480, 130)).copyTo(page(cv::Rect(0, 0, 480, 130)));
        frame(cv::Rect(0, 540, 480, 100)).copyTo(page(cv::Rect(0, 540, 480, 100)));
        frame(cv::Rect(0, 0, 60, 640)).copyTo(page(cv::Rect(0, 0, 60, 640)));
        return page;
    };
    auto book = std::make_shared<Dataset>(Dataset{"book", {}});
    for (unsigned seed = 1; seed <= 4; ++seed)
        book->targets.push_back(
            makeImageTarget("L" + std::to_string(seed), layout(seed), 0.21f).value());
    markSharedLayout(*book);
    Recogniser recogniser = recogniserOf(book);
    SyntheticCamera camera(12);
    for (std::string_view pose : poseNames()) {
        SCOPED_TRACE(std::string(pose));
        camera.showPage(layout(5), *namedPose(pose));
        recogniser.reset();
        for (int frame = 0; frame < 3; ++frame) {
            recogniser.processFrame(*camera.newestFrame());
            EXPECT_TRUE(foundNames(recogniser).empty()) << "frame " << frame;
        }
        camera.showPage(layout(3), *namedPose(pose));
        recogniser.reset();
        recogniser.processFrame(*camera.newestFrame());
        EXPECT_EQ(foundNames(recogniser), std::vector<std::string>{"L3"});
    }
}

// An open book's spread: both pages are found, each with its own outline, and followed on.
TEST(Recogniser, FindsAndFollowsBothPagesOfASpread) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    const cv::Mat left = decodePicture(*sampleDataset()->find("P1"));
    const cv::Mat right = decodePicture(*sampleDataset()->find("P2"));
    const PagePose leftPose{{192, 240}, 330, 0, 0}, rightPose{{440, 240}, 330, 0, 0};
    cv::RNG rng(4);
    cv::Mat spread = renderPage(drawBackground(31), left, poseHomography(left.size(), leftPose));
    spread = renderPage(spread, right, poseHomography(right.size(), rightPose));
    for (int frame = 0; frame < 8; ++frame)
        recogniser.processFrame(testing::phoneFrame(spread, rng));
    EXPECT_EQ(foundNames(recogniser), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(recogniser.result("P1")->status, TargetStatus::Tracked);
    EXPECT_LT(cornerError(recogniser.result("P1")->corners, poseCorners(left.size(), leftPose)),
              kCornerTolerance);
    EXPECT_LT(cornerError(recogniser.result("P2")->corners, poseCorners(right.size(), rightPose)),
              kCornerTolerance);
}

TEST(Recogniser, FindsTheBoxInTheScene) {
    const cv::Mat box = cv::imread(BRISKLET_FIXTURES_DIR "/opencv-samples/box.png");
    const cv::Mat scene = cv::imread(BRISKLET_FIXTURES_DIR "/opencv-samples/box_in_scene.png");
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(scene.empty());
    auto dataset = std::make_shared<Dataset>(Dataset{"box", {}});
    dataset->targets.push_back(makeImageTarget("box", box, 0.2f).value());
    for (int i = 0; i < 3; ++i) {  // beside other pages, so the index has to tell them apart
        dataset->targets.push_back(makeImageTarget("P" + std::to_string(i),
                                                   drawSamplePage(static_cast<unsigned>(i)), 0.21f)
                                       .value());
    }
    Recogniser recogniser = recogniserOf(dataset);
    recogniser.processFrame(scene);
    ASSERT_EQ(foundNames(recogniser), std::vector<std::string>{"box"});
    // Where the box's corners are in box_in_scene.png, read off the picture enlarged: the left
    // ones are in sight, the right ones hide behind the rice box and follow its visible edges.
    const Quad expected = {{{119, 161}, {285, 176}, {268, 298}, {90, 273}}};
    EXPECT_LT(cornerError(recogniser.result("box")->corners, expected), 6);
}

TEST(Recogniser, FollowsAMovingPageUntilItLeaves) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(8);
    const cv::Mat picture = decodePicture(sampleDataset()->targets[1]);
    PagePose pose = *namedPose("centre");
    camera.showPage(picture, pose);
    recogniser.processFrame(*camera.newestFrame());
    ASSERT_EQ(recogniser.result("P1")->status, TargetStatus::Detected);
    // Followed frame after frame; recognised afresh now and then, as its points thin out.
    int followed = 0;
    for (int frame = 0; frame < 200; ++frame) {
        pose.centre.x += 6;
        pose.rotation = frame % 2 ? 3.f : 0.f;
        camera.setPose(pose);
        recogniser.processFrame(*camera.newestFrame());
        const TargetResult* r = recogniser.result("P1");
        if (r->status == TargetStatus::NotFound) break;
        followed += r->status == TargetStatus::Tracked;
        // Judge the outline only while most of the page is in view.
        if (pose.centre.x < 500) {
            EXPECT_LT(cornerError(r->corners, poseCorners(picture.size(), pose)), kCornerTolerance)
                << "frame " << frame;
        }
    }
    EXPECT_GT(followed, 40);
    // Lost once it has gone off the right edge (fully out at 640 + 135), not before most of it has.
    EXPECT_EQ(recogniser.result("P1")->status, TargetStatus::NotFound);
    EXPECT_GT(pose.centre.x, 600);
    EXPECT_LE(pose.centre.x, 640 + 135);
    camera.hidePage();
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_TRUE(foundNames(recogniser).empty());
}

// A drawn page whose right half is plain but for broad, soft shapes, as the blurred background
// of a photograph.
cv::Mat drawHalfPlainPage() {
    cv::Mat page = drawSamplePage(6);
    cv::Mat shapes(page.rows, page.cols / 2, CV_32F);
    cv::RNG rng(6);
    rng.fill(shapes, cv::RNG::NORMAL, 0, 1);
    cv::GaussianBlur(shapes, shapes, {}, 8);
    cv::Scalar mean, spread;
    cv::meanStdDev(shapes, mean, spread);
    cv::Mat grey, plain;
    shapes.convertTo(grey, CV_8U, 40 / spread[0], 150 - 40 * mean[0] / spread[0]);
    cv::cvtColor(grey, plain, cv::COLOR_GRAY2BGR);
    plain.copyTo(page(cv::Rect(page.cols / 2, 0, plain.cols, plain.rows)));
    return page;
}

// Brought close to the camera until it is shown at 4 times its stored picture's size, towards
// a part of the page that fills the frame in the end: points leave the frame as the page
// grows, and new ones seeded in view take their place; where the frame comes to show a plain
// part without corners to follow, the page picture aligned with the frame takes over. The page
// is followed in every frame (neither lost nor searched for afresh), and at the end it still
// lies where the frame shows it.
TEST(Recogniser, FollowsAPageBroughtCloseUpToFourTimesItsSize) {
    auto dataset = std::make_shared<Dataset>(*sampleDataset());
    dataset->targets.push_back(makeImageTarget("half plain", drawHalfPlainPage(), 0.21f).value());
    Recogniser recogniser = recogniserOf(dataset);
    const cv::Mat desk = drawBackground(31);
    struct Case {
        const char* page;
        cv::Point2f towards;  // page pixels, at the frame's centre in the end
        int hold;             // frames the page is then held still
    };
    // Held still over the plain part afterwards, the page must not creep away from its place.
    for (const Case& c : {Case{"P2", {120, 160}, 0}, Case{"half plain", {360, 400}, 0},
                          Case{"half plain", {420, 300}, 40}}) {
        SCOPED_TRACE(::testing::Message() << c.page << " held " << c.hold);
        const cv::Mat picture = decodePicture(*dataset->find(c.page));
        const cv::Point2f middle(picture.cols / 2.0f, picture.rows / 2.0f);
        constexpr int kFrames = 40;
        const double first = 360.0 / picture.rows, last = 4;
        PagePose pose;
        pose.height = static_cast<float>(first * picture.rows);
        const cv::Point2f from = poseCorners(picture.size(), pose)[0] + c.towards * first;
        cv::RNG rng(31);
        recogniser.reset();
        for (int f = 0; f <= kFrames + c.hold; ++f) {
            const double scale =
                first * std::pow(last / first, static_cast<double>(std::min(f, kFrames)) / kFrames);
            const float progress = static_cast<float>((scale - first) / (last - first));
            pose.height = static_cast<float>(scale * picture.rows);
            pose.centre = from + (cv::Point2f(320, 240) - from) * progress -
                          (c.towards - middle) * static_cast<float>(scale);
            recogniser.processFrame(testing::phoneFrame(
                renderPage(desk, picture, poseHomography(picture.size(), pose)), rng));
            ASSERT_EQ(targetStatusName(recogniser.result(c.page)->status),
                      targetStatusName(f == 0 ? TargetStatus::Detected : TargetStatus::Tracked))
                << "frame " << f;
        }
        // The frame's corners, taken to the page by the true pose and back by the followed one.
        const cv::Matx33d truth = poseHomography(picture.size(), pose);
        const cv::Matx33d followed = recogniser.result(c.page)->homography;
        const Quad view = {{{0, 0}, {640, 0}, {640, 480}, {0, 480}}};
        Quad onPage, back;
        cv::perspectiveTransform(view, onPage, truth.inv());
        cv::perspectiveTransform(onPage, back, followed);
        EXPECT_LT(cornerError(back, view), kCornerTolerance);
    }
}

// A page held still under sensor noise and JPEG: its corners neither tremble nor sit off to one
// side. The follower holds its points to the page picture and steadies corners that barely move;
// neither may leave the page off its true place.
TEST(Recogniser, AStillPageSitsStillUnderNoise) {
    Recogniser recogniser = recogniserOf(boxDataset());
    const cv::Mat picture = decodePicture(*boxDataset()->find("box"));
    const PagePose pose{{310, 250}, 300, 8, 0};
    const cv::Mat still =
        renderPage(drawBackground(5), picture, poseHomography(picture.size(), pose));
    const Quad truth = poseCorners(picture.size(), pose);
    cv::RNG rng(5);
    std::vector<Quad> followed;
    for (int f = 0; f < 40; ++f) {
        recogniser.processFrame(testing::phoneFrame(still, rng));
        const TargetResult* r = recogniser.result("box");
        if (r->status == TargetStatus::Tracked) followed.push_back(r->corners);
    }
    ASSERT_GT(followed.size(), 35u);
    const testing::Steadiness held = testing::steadiness(followed, truth);
    EXPECT_LT(held.offset, 0.5);
    EXPECT_LT(held.spread, 0.1);
}

TEST(Recogniser, PageFoundAgainAfterItReturns) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(9);
    camera.showPage(decodePicture(sampleDataset()->targets[3]), *namedPose("left"));
    const std::vector<TargetStatus> expected = {TargetStatus::Detected, TargetStatus::Tracked,
                                                TargetStatus::NotFound, TargetStatus::Detected};
    std::vector<TargetStatus> seen;
    for (int step = 0; step < 4; ++step) {
        if (step == 2) camera.hidePage();
        if (step == 3)
            camera.showPage(decodePicture(sampleDataset()->targets[3]), *namedPose("right"));
        recogniser.processFrame(*camera.newestFrame());
        seen.push_back(recogniser.result("P3")->status);
    }
    EXPECT_EQ(seen, expected);
}

TEST(Recogniser, DatasetsJoinAndLeaveTheIndex) {
    Recogniser recogniser;
    SyntheticCamera camera(10);
    camera.showPage(decodePicture(sampleDataset()->targets[0]), *namedPose("centre"));
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_TRUE(recogniser.results().empty());

    auto other = std::make_shared<Dataset>(Dataset{"other", {}});
    other->targets.push_back(makeImageTarget("Q0", drawSamplePage(77), 0.21f).value());
    recogniser.addDataset(other);
    recogniser.addDataset(sampleDataset());
    ASSERT_EQ(recogniser.results().size(), 1u + testing::kSamplePages);
    EXPECT_EQ(recogniser.results()[0].target->name, "Q0");
    EXPECT_EQ(recogniser.results()[1].dataset, sampleDataset().get());

    recogniser.processFrame(*camera.newestFrame());
    EXPECT_EQ(foundNames(recogniser), std::vector<std::string>{"P0"});
    // The page stays followed while another dataset leaves.
    recogniser.removeDataset(other.get());
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_EQ(recogniser.result("P0")->status, TargetStatus::Tracked);
    EXPECT_EQ(recogniser.result("Q0"), nullptr);

    recogniser.removeDataset(sampleDataset().get());
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_TRUE(recogniser.results().empty());
}

TEST(Recogniser, TargetsWithoutFeaturesAreHarmless) {
    auto blank = std::make_shared<Dataset>(Dataset{"blank", {}});
    blank->targets.push_back(
        makeImageTarget("white", cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(255)), 0.21f).value());
    ASSERT_TRUE(blank->targets[0].page.features.keypoints.empty());
    Recogniser recogniser;
    recogniser.addDataset(std::make_shared<Dataset>(Dataset{"empty", {}}));
    recogniser.addDataset(blank);
    recogniser.addDataset(sampleDataset());
    SyntheticCamera camera(13);
    camera.showPage(cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(255)), *namedPose("centre"));
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_TRUE(foundNames(recogniser).empty());
    camera.showPage(decodePicture(sampleDataset()->targets[1]), *namedPose("centre"));
    recogniser.processFrame(*camera.newestFrame());
    EXPECT_EQ(foundNames(recogniser), std::vector<std::string>{"P1"});
}

TEST(Recogniser, SameFramesGiveTheSameResults) {
    auto run = [] {
        Recogniser recogniser = recogniserOf(sampleDataset());
        SyntheticCamera camera(11);
        camera.showPage(decodePicture(sampleDataset()->targets[2]), *namedPose("tilted"));
        std::vector<cv::Matx33d> poses;
        for (int i = 0; i < 3; ++i) {
            recogniser.processFrame(*camera.newestFrame());
            poses.push_back(recogniser.result("P2")->homography);
        }
        return poses;
    };
    const auto first = run(), second = run();
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(cv::norm(first[i] - second[i]), 0) << i;
}

TEST(Recogniser, OddFramesAreHarmless) {
    Recogniser recogniser = recogniserOf(sampleDataset());
    SyntheticCamera camera(12);
    camera.showPage(decodePicture(sampleDataset()->targets[0]), *namedPose("centre"));
    recogniser.processFrame(*camera.newestFrame());
    // An empty frame or one of another size drops what was followed instead of flowing into it.
    for (const cv::Mat& odd : {cv::Mat(), cv::Mat(10, 10, CV_8UC1, cv::Scalar(0)),
                               cv::Mat(240, 320, CV_8UC4, cv::Scalar(9))}) {
        recogniser.processFrame(odd);
        EXPECT_TRUE(foundNames(recogniser).empty());
    }
}

}  // namespace
}  // namespace brisklet
