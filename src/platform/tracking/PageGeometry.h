#pragma once
// Where a page lies in a frame, from the homography that maps its picture's pixels to the
// frame's, and the checks that tell a believable page outline from a degenerate fit.

#include <opencv2/core.hpp>
#include <optional>
#include <span>

#include "platform/tracking/Synthetic.h"

namespace brisklet {

Quad projectCorners(cv::Size page, const cv::Matx33d& homography);  // page corners in the frame
bool isPlausibleOutline(const Quad& corners, cv::Size frame);  // convex, unmirrored, sized sensibly
double cornerError(const Quad& a, const Quad& b);              // largest corner distance in pixels
// Frame pixels per page pixel, on average over the page's outline (0 for a degenerate one).
double frameScale(cv::Size page, const cv::Matx33d& homography);

// Homography of page points onto frame points, robust to outliers; none if too few agree or
// the outline it gives is not plausible. `inliers` receives the agreeing pairs' mask.
// Prosac expects the pairs best first and gets through pairs with many outliers far faster;
// Ransac makes no assumption about their order, and draws only as many samples as finding
// `minInliers` agreeing pairs needs.
enum class Robust { Ransac, Prosac };
struct PageFit {
    cv::Matx33d homography;
    std::vector<std::uint8_t> inliers;
    int inlierCount = 0;
};
std::optional<PageFit> fitPage(std::span<const cv::Point2f> page,
                               std::span<const cv::Point2f> frame, cv::Size pageSize,
                               cv::Size frameSize, double threshold, int minInliers,
                               Robust method = Robust::Ransac);

}  // namespace brisklet
