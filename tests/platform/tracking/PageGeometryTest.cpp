#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/tracking/PageGeometry.h"

namespace brisklet {
namespace {

// RANSAC draws only as many samples as finding the pairs a fit must explain takes: a fit that
// just that share of the pairs agree on, among pairs thrown anywhere, must still be found, and
// one that fewer agree on refused.
TEST(PageGeometry, RansacFindsAPoseAsFewPairsAsAskedForAgreeOn) {
    const cv::Size page(400, 300), frame(640, 480);
    const std::array<cv::Point2f, 4> from = {{{0, 0}, {400, 0}, {400, 300}, {0, 300}}};
    const std::array<cv::Point2f, 4> to = {{{130, 90}, {520, 110}, {540, 400}, {100, 380}}};
    const cv::Matx33d truth = cv::getPerspectiveTransform(from.data(), to.data());
    struct Case {
        int pairs, agreeing, minInliers;
        bool found;
    };
    for (const Case c : {Case{80, 40, 40, true}, Case{60, 48, 45, true}, Case{100, 30, 30, true},
                         Case{80, 30, 40, false}}) {
        SCOPED_TRACE(std::to_string(c.agreeing) + " of " + std::to_string(c.pairs));
        std::mt19937 random(static_cast<unsigned>(c.pairs * 100 + c.agreeing));
        std::uniform_real_distribution<float> x(0, 400), y(0, 300), fx(0, 640), fy(0, 480);
        std::vector<cv::Point2f> onPage, inFrame;
        for (int i = 0; i < c.pairs; ++i) onPage.emplace_back(x(random), y(random));
        cv::perspectiveTransform(onPage, inFrame, truth);
        for (int i = c.agreeing; i < c.pairs; ++i)
            inFrame[static_cast<std::size_t>(i)] = {fx(random), fy(random)};
        const auto fit = fitPage(onPage, inFrame, page, frame, 2.0, c.minInliers);
        ASSERT_EQ(fit.has_value(), c.found);
        if (!fit) continue;
        EXPECT_GE(fit->inlierCount, c.agreeing);
        EXPECT_LT(cornerError(projectCorners(page, fit->homography), projectCorners(page, truth)),
                  0.5);
    }
}

// A camera sees a flat page only through a rotation of it: the poses the synthetic camera takes,
// steep ones, a page turned about its upright axis, and the shear of a rolling shutter are
// views; a sheared or stretched page, one seen past edge-on, a mirrored or folded one are not.
TEST(PageGeometry, APhysicalViewIsOneACameraCanHaveOfAFlatPage) {
    const cv::Size page(480, 640), frame(640, 480);
    const auto pose = [&](float rotation, float tilt, float height = 360) {
        return poseHomography(page, PagePose{{320, 240}, height, rotation, tilt});
    };
    const auto affine = [](double a, double b, double c, double d) {
        return cv::Matx33d(a, b, 100, c, d, 50, 0, 0, 1);
    };
    // Turned about its upright axis by `degrees`, seen by a camera of focal `f` at `distance`.
    const auto turned = [&](double degrees, double f, double distance) {
        const double t = degrees * CV_PI / 180, w = page.width, h = page.height;
        std::array<cv::Point2f, 4> from = {
            {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}}};
        std::array<cv::Point2f, 4> to;
        for (std::size_t i = 0; i < 4; ++i) {
            const double x = (from[i].x - w / 2) * std::cos(t), y = from[i].y - h / 2;
            const double z = distance + (from[i].x - w / 2) * std::sin(t);
            to[i] = {static_cast<float>(320 + f * x / z), static_cast<float>(240 + f * y / z)};
        }
        return cv::getPerspectiveTransform(from.data(), to.data());
    };
    cv::Matx33d mirrored = pose(0, 0);
    mirrored = mirrored * cv::Matx33d(-1, 0, page.width, 0, 1, 0, 0, 0, 1);
    const cv::Matx33d shutter = cv::Matx33d(1, 0.08, -0.08 * 240, 0, 1, 0, 0, 0, 1) * pose(10, 0);
    struct Case {
        const char* what;
        cv::Matx33d homography;
        bool physical;
    };
    const Case cases[] = {
        {"upright", pose(0, 0), true},
        {"turned in the frame", pose(35, 0), true},
        {"leaned back 45", pose(0, 45), true},
        {"leaned back 70", pose(-10, 70), true},
        {"leaned forward 60", pose(5, -60), true},
        {"small and far", pose(0, 20, 90), true},
        {"turned about its upright axis", turned(50, 500, 1500), true},
        {"a rolling shutter's skew", shutter, true},
        {"sheared", affine(0.6, 0.35, 0, 0.6), false},
        {"stretched across", affine(1.0, 0, 0, 0.5), false},
        {"seen past edge-on", turned(87, 640, 1500), false},
        {"mirrored", mirrored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isPhysicalView(page, c.homography, frame), c.physical);
        // A rough fit is held loosely, but never to what no camera sees.
        if (c.physical) {
            EXPECT_TRUE(isPhysicalView(page, c.homography, frame, kRoughSlack));
        }
    }
    EXPECT_FALSE(isPhysicalView(page, affine(0.6, 0.7, 0, 0.6), frame, kRoughSlack));
    // A mirrored page runs the wrong way round, and its outline says so too.
    EXPECT_FALSE(isPlausiblePose(page, mirrored, frame));
}

}  // namespace
}  // namespace brisklet
