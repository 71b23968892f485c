#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/tracking/Features.h"
#include "platform/tracking/PageFollower.h"
#include "platform/tracking/PageGeometry.h"
#include "platform/tracking/TrackingFixtures.h"

namespace brisklet {
namespace {

// A hand held over part of a still page for a while: the points beneath it are lost, and new
// ones are seeded in their place, on the hand too while it is there. Held to the page picture,
// none of them moves the page: its outline stays on the truth, on average and from frame to
// frame, while the hand is there and after it has gone; and the points lost come back.
TEST(PageFollower, PointsSeededAgainLeaveAStillPageWhereItIs) {
    const cv::Mat picture = drawSamplePage(5);
    const PagePose pose{{320, 240}, 400, 6, 0};
    const cv::Matx33d truth = poseHomography(picture.size(), pose);
    const cv::Mat still = renderPage(drawBackground(41), picture, truth);
    cv::Mat covered = still.clone();
    {
        const float w = static_cast<float>(picture.cols), h = static_cast<float>(picture.rows);
        std::vector<cv::Point2f> band;  // the left 40 % of the page
        cv::perspectiveTransform(
            std::vector<cv::Point2f>{{0, 0}, {0.4f * w, 0}, {0.4f * w, h}, {0, h}}, band, truth);
        cv::Mat mask = cv::Mat::zeros(still.size(), CV_8U);
        cv::fillConvexPoly(mask, std::vector<cv::Point>(band.begin(), band.end()), cv::Scalar(255));
        drawBackground(42).copyTo(covered, mask);
    }
    const Quad corners = poseCorners(picture.size(), pose);
    cv::RNG rng(41);
    cv::Mat grey = toGrey(testing::phoneFrame(still, rng));
    PageFollower follower;
    follower.start(grey, truth, picture.size(), toGrey(picture));
    const int seeded = follower.pointCount();
    Pyramid previous = buildFlowPyramid(grey);
    int fewest = seeded;
    std::vector<Quad> shown;
    constexpr int kCovered = 10, kUncovered = 30, kFrames = 60;
    for (int f = 1; f <= kFrames; ++f) {
        grey = toGrey(testing::phoneFrame(f >= kCovered && f < kUncovered ? covered : still, rng));
        Pyramid next = buildFlowPyramid(grey);
        ASSERT_TRUE(follower.follow(previous, next)) << "frame " << f;
        previous = std::move(next);
        fewest = std::min(fewest, follower.pointCount());
        if (f >= kCovered) shown.push_back(projectCorners(picture.size(), follower.homography()));
    }
    EXPECT_LT(fewest, 3 * seeded / 4);  // the hand took points
    EXPECT_GE(follower.pointCount(), 3 * seeded / 4);
    const testing::Steadiness held = testing::steadiness(shown, corners);
    EXPECT_LT(held.offset, 0.5);
    EXPECT_LT(held.spread, 0.1);
}

}  // namespace
}  // namespace brisklet
