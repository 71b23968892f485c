#pragma once
// Where a page lies in a frame, from the homography that maps its picture's pixels to the
// frame's, and the checks that tell a view a camera can have of a flat page from a degenerate,
// sheared, folded or mirrored fit. Every fit of a page's pose is held to them.

#include <opencv2/core.hpp>
#include <optional>
#include <span>

#include "platform/tracking/Synthetic.h"

namespace brisklet {

Quad projectCorners(cv::Size page, const cv::Matx33d& homography);  // page corners in the frame
bool isPlausibleOutline(const Quad& corners, cv::Size frame);  // convex, unmirrored, sized sensibly
// Whether a camera can see a flat page so: the homography decomposes, for a pinhole camera of
// some focal length from half to three times the frame's width looking through the frame's
// middle, into a rotation of the page (its sides at right angles and of their true proportion,
// within what rolling shutter and a slightly bent page bring) whose front faces the camera at
// no more than kSteepestView degrees (a mirrored view shows its back). A skewed, sheared or folded
// fit has no such rotation. `slack` widens the allowances for a first, rough fit that a finer one
// follows (kRoughSlack); the pose that is reported meets them as they are.
inline constexpr double kSteepestView = 82;
inline constexpr double kRoughSlack = 2.5;
bool isPhysicalView(cv::Size page, const cv::Matx33d& homography, cv::Size frame, double slack = 1);
// Both of the above: the checks every fit of a page's pose passes.
bool isPlausiblePose(cv::Size page, const cv::Matx33d& homography, cv::Size frame,
                     double slack = 1);
double cornerError(const Quad& a, const Quad& b);  // largest corner distance in pixels
// Frame pixels per page pixel, on average over the page's outline (0 for a degenerate one).
double frameScale(cv::Size page, const cv::Matx33d& homography);

// Homography of page points onto frame points, robust to outliers; none if too few agree or
// the outline it gives is not plausible. `inliers` receives the agreeing pairs' mask.
// Prosac expects the pairs best first and gets through pairs with many outliers far faster;
// Ransac makes no assumption about their order, and draws only as many samples as finding
// `minInliers` agreeing pairs needs. `slack` as for isPhysicalView.
enum class Robust { Ransac, Prosac };
struct PageFit {
    cv::Matx33d homography;
    std::vector<std::uint8_t> inliers;
    int inlierCount = 0;
    std::vector<cv::Point2f> agreeing;  // the frame points of the agreeing pairs
};
void keepAgreeing(PageFit& fit, std::span<const cv::Point2f> frame);  // fills fit.agreeing
std::optional<PageFit> fitPage(std::span<const cv::Point2f> page,
                               std::span<const cv::Point2f> frame, cv::Size pageSize,
                               cv::Size frameSize, double threshold, int minInliers,
                               Robust method = Robust::Ransac, double slack = 1);

}  // namespace brisklet
