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

}  // namespace
}  // namespace brisklet
