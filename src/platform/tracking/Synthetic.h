#pragma once
// Pictures made by code for tests, scripts, benchmarks and the demo: sample pages with enough
// texture to be recognised, a textured desk to lay them on, and the camera poses the synthetic
// camera shows a page in. Everything is drawn from a seed, so the same seed gives the same
// pixels on every run.

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string_view>

namespace brisklet {

inline const cv::Size kCameraSize{640, 480};

cv::Mat drawSamplePage(unsigned seed, cv::Size size = {480, 640});   // text, shapes and noise (BGR)
cv::Mat drawBackground(unsigned seed, cv::Size size = kCameraSize);  // a cluttered desk (BGR)

// Where a page appears in the frame: a page of `height` frame pixels standing upright, leaned
// back by `tilt` degrees about its horizontal axis, turned by `rotation` degrees in the frame's
// plane and centred at `centre`.
struct PagePose {
    cv::Point2f centre{320, 240};
    float height = 360;
    float rotation = 0;
    float tilt = 0;
};

std::span<const std::string_view> poseNames();  // centre, tilted, far, near, left, right, rotated
std::optional<PagePose> namedPose(std::string_view name);  // none for an unknown name

using Quad = std::array<cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

Quad poseCorners(cv::Size page, const PagePose& pose);            // the page's corners in the frame
cv::Matx33d poseHomography(cv::Size page, const PagePose& pose);  // page pixels to frame pixels

// The page drawn into a copy of the background at the given homography.
cv::Mat renderPage(const cv::Mat& background, const cv::Mat& page, const cv::Matx33d& homography);

}  // namespace brisklet
