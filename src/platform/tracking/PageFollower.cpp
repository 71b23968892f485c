#include "platform/tracking/PageFollower.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/tracking/PageGeometry.h"

namespace brisklet {

namespace {

const cv::Size kWindow{15, 15};
constexpr int kLevels = 3;
constexpr int kMaxSeeds = 100;
constexpr int kMinPoints = 12;
constexpr double kFitThreshold = 3.0;  // frame pixels
constexpr float kInset = 0.9f;         // seeds stay off the page's edge, which borders the desk

void keepMarked(std::vector<cv::Point2f>& points, const std::vector<std::uint8_t>& keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i]) points[out++] = points[i];
    }
    points.resize(out);
}

}  // namespace

Pyramid buildFlowPyramid(const cv::Mat& grey) {
    Pyramid pyramid;
    cv::buildOpticalFlowPyramid(grey, pyramid, kWindow, kLevels);
    return pyramid;
}

void PageFollower::start(const cv::Mat& grey, const cv::Matx33d& homography, cv::Size page) {
    m_homography = homography;
    m_page = page;
    m_frameSize = grey.size();
    const Quad outline = projectCorners(page, homography);
    const cv::Point2f middle = (outline[0] + outline[1] + outline[2] + outline[3]) / 4;
    std::vector<cv::Point> inset;
    for (const cv::Point2f& c : outline) inset.emplace_back(middle + (c - middle) * kInset);
    const cv::Rect box = cv::boundingRect(inset) & cv::Rect({}, grey.size());
    m_frame.clear();
    m_pagePoints.clear();
    if (box.empty()) return;
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8U);
    for (cv::Point& p : inset) p -= box.tl();
    cv::fillConvexPoly(mask, inset, cv::Scalar(255));
    cv::goodFeaturesToTrack(grey(box), m_frame, kMaxSeeds, 0.01, 8, mask);
    for (cv::Point2f& p : m_frame) p += cv::Point2f(box.tl());
    if (!m_frame.empty()) cv::perspectiveTransform(m_frame, m_pagePoints, homography.inv());
    m_seeded = m_frame.size();
}

bool PageFollower::follow(const Pyramid& previous, const Pyramid& next) {
    if (m_frame.size() < static_cast<std::size_t>(kMinPoints)) return false;
    std::vector<cv::Point2f> moved;
    std::vector<std::uint8_t> found;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous, next, m_frame, moved, found, error, kWindow, kLevels);
    const cv::Rect2f frame(0, 0, static_cast<float>(m_frameSize.width),
                           static_cast<float>(m_frameSize.height));
    for (std::size_t i = 0; i < moved.size(); ++i) found[i] = found[i] && frame.contains(moved[i]);
    keepMarked(moved, found);
    keepMarked(m_pagePoints, found);
    const auto fit = fitPage(m_pagePoints, moved, m_page, m_frameSize, kFitThreshold, kMinPoints);
    if (!fit) {
        m_frame.clear();
        m_pagePoints.clear();
        return false;
    }
    keepMarked(moved, fit->inliers);
    keepMarked(m_pagePoints, fit->inliers);
    m_frame = std::move(moved);
    m_homography = fit->homography;
    return true;
}

}  // namespace brisklet
