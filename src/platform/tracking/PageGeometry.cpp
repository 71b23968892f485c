#include "platform/tracking/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace brisklet {

namespace {

constexpr double kMinArea = 32.0 * 32.0;    // smaller outlines are noise, not a page
constexpr double kMaxReach = 5.0;           // corners may lie this many frame sizes out (close-ups)
constexpr double kMinSideRatio = 1.0 / 10;  // shortest side against longest
constexpr int kRansacIterations = 2000;
constexpr double kRansacConfidence = 0.995;
// Chance that RANSAC draws no sample of agreeing pairs although enough of them agree.
constexpr double kRansacMiss = 1e-9;

double cross(cv::Point2f o, cv::Point2f a, cv::Point2f b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) -
           static_cast<double>(a.y - o.y) * (b.x - o.x);
}

// Samples RANSAC draws: enough to come upon `minInliers` agreeing pairs of `count` all but
// surely. A fit must explain that many: once one does, RANSAC stops as early as before, and
// where none does, drawing on would only find fits that are refused anyway (a flow thrown off
// by dim light or a hand costs thousands of draws).
int ransacDraws(std::size_t count, int minInliers) {
    const double share = static_cast<double>(minInliers) / static_cast<double>(count);
    const double drawn = std::log(kRansacMiss) / std::log1p(-std::pow(share, 4));
    return drawn < kRansacIterations ? std::max(static_cast<int>(std::ceil(drawn)), 1)
                                     : kRansacIterations;
}

}  // namespace

Quad projectCorners(cv::Size page, const cv::Matx33d& h) {
    const float w = static_cast<float>(page.width), ht = static_cast<float>(page.height);
    const Quad pageCorners = {{{0, 0}, {w, 0}, {w, ht}, {0, ht}}};
    Quad out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const cv::Vec3d p = h * cv::Vec3d(pageCorners[i].x, pageCorners[i].y, 1);
        // A corner behind the camera has no place in the frame: mark it far away.
        out[i] = p[2] > 1e-9
                     ? cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]))
                     : cv::Point2f(1e9f, 1e9f);
    }
    return out;
}

bool isPlausibleOutline(const Quad& c, cv::Size frame) {
    const double reachX = kMaxReach * frame.width, reachY = kMaxReach * frame.height;
    for (const cv::Point2f& p : c) {
        if (std::abs(p.x) > reachX || std::abs(p.y) > reachY) return false;
    }
    // Image y points down, so an unmirrored page runs clockwise: every turn has cross > 0.
    for (std::size_t i = 0; i < 4; ++i) {
        if (cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) <= 0) return false;
    }
    const double area = (cross(c[0], c[1], c[2]) + cross(c[0], c[2], c[3])) / 2;
    double shortest = 1e18, longest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double side = cv::norm(c[(i + 1) % 4] - c[i]);
        shortest = std::min(shortest, side);
        longest = std::max(longest, side);
    }
    return area >= kMinArea && shortest >= kMinSideRatio * longest;
}

namespace {

// The physical view's allowances: the cosine of the angle between the page's sides (0 at right
// angles) and the ratio of their lengths against the page's own.
constexpr double kMaxSkew = 0.25;
constexpr double kMaxStretch = 1.3;
constexpr double kShortestFocal = 0.5, kLongestFocal = 3.0;  // of the frame's width
constexpr int kFocalSteps = 48;  // tried between them, each a constant factor longer

}  // namespace

void keepAgreeing(PageFit& fit, std::span<const cv::Point2f> frame) {
    fit.agreeing.clear();
    for (std::size_t i = 0; i < frame.size() && i < fit.inliers.size(); ++i)
        if (fit.inliers[i]) fit.agreeing.push_back(frame[i]);
}

bool isPhysicalView(cv::Size page, const cv::Matx33d& h, cv::Size frame, double slack) {
    if (page.empty() || frame.empty()) return false;
    // Page pixels are square: the page's x and y axes, in page pixels from its middle, must map
    // to two rays at right angles and of equal length through the camera's inverse.
    const cv::Matx33d centred =
        cv::Matx33d(1, 0, -frame.width / 2.0, 0, 1, -frame.height / 2.0, 0, 0, 1) * h *
        cv::Matx33d(1, 0, page.width / 2.0, 0, 1, page.height / 2.0, 0, 0, 1);
    if (centred(2, 2) <= 0) return false;  // the page's middle behind the camera
    for (int step = 0; step <= kFocalSteps; ++step) {
        const double f = kShortestFocal * frame.width *
                         std::pow(kLongestFocal / kShortestFocal, double(step) / kFocalSteps);
        const cv::Vec3d x(centred(0, 0) / f, centred(1, 0) / f, centred(2, 0));
        const cv::Vec3d y(centred(0, 1) / f, centred(1, 1) / f, centred(2, 1));
        const double lx = cv::norm(x), ly = cv::norm(y);
        if (!(lx > 0 && ly > 0)) continue;
        const double skew = std::abs(x.dot(y)) / (lx * ly);
        const double stretch = std::max(lx, ly) / std::min(lx, ly);
        const cv::Vec3d normal = x.cross(y) * (1 / (lx * ly));
        // The page's front faces the camera: a mirrored view shows its back.
        const double facing = normal[2] / cv::norm(normal);
        if (skew <= slack * kMaxSkew && stretch <= 1 + slack * (kMaxStretch - 1) &&
            facing >= std::cos(kSteepestView * CV_PI / 180))
            return true;
    }
    return false;
}

bool isPlausiblePose(cv::Size page, const cv::Matx33d& homography, cv::Size frame, double slack) {
    return isPlausibleOutline(projectCorners(page, homography), frame) &&
           isPhysicalView(page, homography, frame, slack);
}

double cornerError(const Quad& a, const Quad& b) {
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, cv::norm(a[i] - b[i]));
    return worst;
}

double frameScale(cv::Size page, const cv::Matx33d& homography) {
    const Quad outline = projectCorners(page, homography);
    const double area =
        std::abs(cv::contourArea(std::vector<cv::Point2f>(outline.begin(), outline.end())));
    return page.area() > 0 ? std::sqrt(area / page.area()) : 0;
}

std::optional<PageFit> fitPage(std::span<const cv::Point2f> page,
                               std::span<const cv::Point2f> frame, cv::Size pageSize,
                               cv::Size frameSize, double threshold, int minInliers, Robust method,
                               double slack) {
    if (page.size() < 4 || page.size() < static_cast<std::size_t>(minInliers)) return std::nullopt;
    const std::vector<cv::Point2f> from(page.begin(), page.end()), to(frame.begin(), frame.end());
    PageFit fit;
    // Both of OpenCV's methods seed their own generator with a constant: fits are reproducible.
    const bool prosac = method == Robust::Prosac;
    const cv::Mat h = cv::findHomography(
        from, to, prosac ? cv::RHO : cv::RANSAC, threshold, fit.inliers,
        prosac ? kRansacIterations : ransacDraws(page.size(), minInliers), kRansacConfidence);
    if (h.empty()) return std::nullopt;
    fit.homography = cv::Matx33d(h);
    fit.inlierCount = cv::countNonZero(fit.inliers);
    if (fit.inlierCount < minInliers) return std::nullopt;
    if (!isPlausiblePose(pageSize, fit.homography, frameSize, slack)) return std::nullopt;
    keepAgreeing(fit, frame);
    return fit;
}

}  // namespace brisklet
