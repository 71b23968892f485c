#include "platform/tracking/PageFollower.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <optional>
#include <span>

#include "platform/tracking/PageGeometry.h"
#include "platform/tracking/PageLikeness.h"

namespace brisklet {

namespace {

const cv::Size kWindow{15, 15};
constexpr int kLevels = 3;
constexpr int kMaxSeeds = 100;
constexpr int kSeedSpacing = 8;       // frame pixels between seeds
constexpr double kMinSpan = 1.0 / 8;  // of the page's part in view, the points' hull at least
constexpr int kSeedPause = 5;         // frames from one seeding to the next, at least
// Correlation of a new corner's surroundings with the picture drawn there, at least: the page
// itself scores 0.9 and more under noise, a hand or the desk about 0.
constexpr float kSeedLikeness = 0.9f;
constexpr int kMinPoints = 12;
constexpr double kFitThreshold = 3.0;  // frame pixels
constexpr float kInset = 0.9f;         // seeds stay off the page's edge, which borders the desk
constexpr int kRefineMargin = 16;      // frame pixels around the outline the flow may reach
const cv::TermCriteria kRefineCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03);
constexpr double kRefineThreshold = 2.0;
constexpr int kRefinePasses = 3;
constexpr double kRefineSettled = 0.5;  // frame pixels a pass moves the corners, at most
constexpr double kSteadyMotion = 2.0;   // frame pixels a frame; faster corners are not blended
constexpr double kSteadyShare = 0.1;    // of the new position, for a page that holds still

void keepMarked(std::vector<cv::Point2f>& points, const std::vector<std::uint8_t>& keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i]) points[out++] = points[i];
    }
    points.resize(out);
}

// Up to `count` corner points of `grey` well inside the outline, in grey's pixels, none nearer
// than kSeedSpacing to a point of `taken`.
std::vector<cv::Point2f> cornersInOutline(const cv::Mat& grey, const Quad& outline, int count,
                                          std::span<const cv::Point2f> taken = {}) {
    const cv::Point2f middle = (outline[0] + outline[1] + outline[2] + outline[3]) / 4;
    std::vector<cv::Point> inset;
    for (const cv::Point2f& c : outline) inset.emplace_back(middle + (c - middle) * kInset);
    const cv::Rect box = cv::boundingRect(inset) & cv::Rect({}, grey.size());
    std::vector<cv::Point2f> corners;
    if (box.empty()) return corners;
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8U);
    for (cv::Point& p : inset) p -= box.tl();
    cv::fillConvexPoly(mask, inset, cv::Scalar(255));
    for (const cv::Point2f& p : taken)
        cv::circle(mask, cv::Point(p) - box.tl(), kSeedSpacing, cv::Scalar(0), cv::FILLED);
    cv::goodFeaturesToTrack(grey(box), corners, count, 0.01, kSeedSpacing, mask);
    for (cv::Point2f& p : corners) p += cv::Point2f(box.tl());
    return corners;
}

// The frame's part of the page brought to the drawing's brightness and contrast: optical flow
// assumes both show the same grey levels, which a dim room or a bright lamp breaks. Nothing
// when they nearly show the same already: a flow from it would repeat the one from the frame.
std::optional<cv::Mat> matchLighting(const cv::Mat& frame, const cv::Mat& drawing,
                                     const Quad& outline, cv::Point origin) {
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& c : outline) polygon.emplace_back(cv::Point(c) - origin);
    cv::Mat mask = cv::Mat::zeros(frame.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
    cv::Scalar frameMean, frameSpread, drawingMean, drawingSpread;
    cv::meanStdDev(frame, frameMean, frameSpread, mask);
    cv::meanStdDev(drawing, drawingMean, drawingSpread, mask);
    if (frameSpread[0] < 1) return std::nullopt;
    const double gain = drawingSpread[0] / frameSpread[0];
    constexpr double kSameGain = 0.1, kSameLevels = 8;
    if (std::abs(gain - 1) < kSameGain && std::abs(drawingMean[0] - frameMean[0]) < kSameLevels)
        return std::nullopt;
    cv::Mat out;
    frame.convertTo(out, CV_8U, gain, drawingMean[0] - gain * frameMean[0]);
    return out;
}

// The drawing blurred as much as the frame is: optical flow between a sharp and a soft picture
// of the same page pulls towards the sharp one's strongest edges and leaves the pose pixels off.
// Blurs `drawing` so and gives the sigma it took.
double matchBlur(const cv::Mat& frame, cv::Mat& drawing, const Quad& outline, cv::Point origin) {
    constexpr std::array<double, 4> kBlurs = {1.0, 2.0, 3.0, 4.0};  // sigmas tried, pixels
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& c : outline) polygon.emplace_back(cv::Point(c) - origin);
    cv::Mat mask = cv::Mat::zeros(frame.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
    cv::erode(mask, mask, cv::Mat(), {-1, -1},
              3);  // the outline's edge is the desk's, not the page's
    return blurToSharpness(frame, drawing, mask, kBlurs);
}

}  // namespace

Pyramid buildFlowPyramid(const cv::Mat& grey) {
    Pyramid pyramid;
    cv::buildOpticalFlowPyramid(grey, pyramid, kWindow, kLevels);
    return pyramid;
}

void PageFollower::start(const cv::Mat& grey, const cv::Matx33d& homography, cv::Size page,
                         const cv::Mat& picture, bool refine) {
    m_homography = homography;
    m_page = page;
    m_frameSize = grey.size();
    m_frame = cornersInOutline(grey, projectCorners(page, homography), kMaxSeeds);
    m_pagePoints.clear();
    if (m_frame.empty()) return;
    m_picture = picture.size() == page ? picture : cv::Mat();
    if (m_picture.empty() || !refine || !refineByPicture(grey, true)) {
        cv::perspectiveTransform(m_frame, m_pagePoints, homography.inv());
    } else {
        // A pose found in a soft or small view can be pixels off, more than one pass mends;
        // once a pass hardly moves the corners, another would not either.
        Quad before = projectCorners(page, homography);
        for (int pass = 1;
             pass < kRefinePasses &&
             cornerError(before, projectCorners(page, m_homography)) >= kRefineSettled;
             ++pass) {
            before = projectCorners(page, m_homography);
            if (!refineByPicture(grey, false)) break;
        }
    }
    m_seeded = m_frame.size();
    m_seedPause = 0;
    m_shown = m_homography;
}

// The page picture drawn as the first pose says the frame shows it: optical flow from the
// frame's points to that drawing tells where on the page each point really is, and so a
// closer pose. Fails when the flow disagrees (lighting, occlusion); then the first pose stands.
bool PageFollower::refineByPicture(const cv::Mat& grey, bool first) {
    const Quad outline = projectCorners(m_page, m_homography);
    const cv::Rect box =
        (cv::boundingRect(std::vector<cv::Point2f>(outline.begin(), outline.end())) +
         cv::Size(2 * kRefineMargin, 2 * kRefineMargin) - cv::Point(kRefineMargin, kRefineMargin)) &
        cv::Rect({}, grey.size());
    if (box.width < kWindow.width || box.height < kWindow.height) return false;
    const cv::Matx33d toBox = cv::Matx33d(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1) * m_homography;
    cv::Mat drawing;
    cv::warpPerspective(m_picture, drawing, toBox, box.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    if (first) {
        m_blur = matchBlur(grey(box), drawing, outline, box.tl());
    } else if (m_blur > 0) {
        cv::GaussianBlur(drawing, drawing, {}, m_blur);
    }
    std::vector<cv::Point2f> inBox;
    for (const cv::Point2f& p : m_frame) inBox.push_back(p - cv::Point2f(box.tl()));
    // Flow from the frame as it is, and from the frame brought to the drawing's lighting; the
    // second helps in dim light but is thrown off when a hand covers much of the page.
    struct Refined {
        std::vector<cv::Point2f> frame, onPage;
        std::optional<PageFit> fit;
    };
    // Once refined, the pose is already close: the finest levels of the flow suffice.
    const int levels = first ? kLevels : 1;
    auto refine = [&](const cv::Mat& frameBox) {
        Refined r{m_frame, {}, std::nullopt};
        std::vector<cv::Point2f> inDrawing;
        std::vector<std::uint8_t> found;
        std::vector<float> error;
        cv::calcOpticalFlowPyrLK(frameBox, drawing, inBox, inDrawing, found, error, kWindow, levels,
                                 kRefineCriteria);
        keepMarked(r.frame, found);
        keepMarked(inDrawing, found);
        if (r.frame.size() < static_cast<std::size_t>(kMinPoints)) return r;
        cv::perspectiveTransform(inDrawing, r.onPage, toBox.inv());
        r.fit = fitPage(r.onPage, r.frame, m_page, m_frameSize, kRefineThreshold, mostPoints());
        return r;
    };
    Refined best = refine(grey(box));
    if (const auto relit = matchLighting(grey(box), drawing, outline, box.tl())) {
        Refined lit = refine(*relit);
        if (lit.fit && (!best.fit || lit.fit->inlierCount > best.fit->inlierCount))
            best = std::move(lit);
    }
    if (!best.fit) return false;
    keepMarked(best.frame, best.fit->inliers);
    keepMarked(best.onPage, best.fit->inliers);
    m_frame = std::move(best.frame);
    m_pagePoints = std::move(best.onPage);
    m_homography = best.fit->homography;
    return true;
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
    const bool seeding = m_seedPause == 0 && isSparse();
    if (seeding) reseed(next.front());
    if (m_seedPause > 0) --m_seedPause;
    if (!m_picture.empty()) holdToPicture(next);
    // Where too few new corners were found, or the picture refused them (they lie on a hand
    // over the page), the next frames are not searched for more.
    if (seeding && isSparse()) m_seedPause = kSeedPause;
    if (seeding) m_seeded = std::max(m_seeded, m_frame.size());
    steady();
    return true;
}

bool PageFollower::isCrowded() const {
    if (m_frame.size() < 3) return true;
    const Quad outline = projectCorners(m_page, m_homography);
    const float w = static_cast<float>(m_frameSize.width),
                h = static_cast<float>(m_frameSize.height);
    std::vector<cv::Point2f> inView;
    const double viewed =
        cv::intersectConvexConvex(std::vector<cv::Point2f>(outline.begin(), outline.end()),
                                  std::vector<cv::Point2f>{{0, 0}, {w, 0}, {w, h}, {0, h}}, inView);
    std::vector<cv::Point2f> hull;
    cv::convexHull(m_frame, hull);
    return viewed > 0 && cv::contourArea(hull) < kMinSpan * viewed;
}

// A quarter of the most points the page had in view are gone. A page with few corners is not
// searched for more at every frame.
bool PageFollower::isSparse() const { return 4 * m_frame.size() < 3 * m_seeded; }

// Points leave the frame as the page is moved or brought close, and disagreeing ones are
// dropped: new corners of the page's part in view take their place. No more new points than
// kept ones: should the new ones lie on something covering the page, the kept ones still
// outvote them when all are held to the picture.
void PageFollower::reseed(const cv::Mat& grey) {
    seed(grey, std::min(kMaxSeeds - pointCount(), pointCount()));
}

void PageFollower::resume(const cv::Mat& grey, const cv::Matx33d& homography) {
    m_homography = m_shown = homography;
    m_frame.clear();
    m_pagePoints.clear();
    seed(grey, kMaxSeeds);
    m_seeded = m_frame.size();
    m_seedPause = 0;
}

// Up to `count` new corners in the page's outline, away from the points followed already, that
// show the page picture where the pose draws it. Placed on the page through the pose, they are
// then held to the picture like every followed point, so their placement adds no error of its
// own.
void PageFollower::seed(const cv::Mat& grey, int count) {
    if (count <= 0) return;
    std::vector<cv::Point2f> fresh =
        cornersInOutline(grey, projectCorners(m_page, m_homography), count, m_frame);
    if (!m_picture.empty())
        std::erase_if(fresh, [&](cv::Point2f p) { return !showsPicture(grey, p); });
    if (fresh.empty()) return;
    std::vector<cv::Point2f> onPage;
    cv::perspectiveTransform(fresh, onPage, m_homography.inv());
    m_frame.insert(m_frame.end(), fresh.begin(), fresh.end());
    m_pagePoints.insert(m_pagePoints.end(), onPage.begin(), onPage.end());
}

// Whether the frame around `at` shows the page picture as the pose draws it there: a corner of
// a hand over the page, or of the desk, does not, and would be followed wherever it goes.
bool PageFollower::showsPicture(const cv::Mat& grey, cv::Point2f at) const {
    const int reach = kWindow.width / 2;
    const int margin = static_cast<int>(std::ceil(3 * m_blur));  // for the blur to draw on
    const cv::Rect patch(cv::Point(at) - cv::Point(reach, reach),
                         cv::Size(2 * reach + 1, 2 * reach + 1));
    if ((patch & cv::Rect({}, grey.size())) != patch) return false;
    const cv::Rect drawn = patch + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin);
    cv::Mat drawing;
    cv::warpPerspective(m_picture, drawing,
                        cv::Matx33d(1, 0, -drawn.x, 0, 1, -drawn.y, 0, 0, 1) * m_homography,
                        drawn.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    if (m_blur > 0) cv::GaussianBlur(drawing, drawing, {}, m_blur);
    cv::Mat likeness;
    cv::matchTemplate(grey(patch), drawing(cv::Rect({margin, margin}, patch.size())), likeness,
                      cv::TM_CCOEFF_NORMED);
    return likeness.at<float>(0, 0) >= kSeedLikeness;
}

// Each followed point placed anew on the page picture: optical flow from the frame (whose
// gradients the frame's pyramid already holds) to the picture drawn in the followed pose, so
// the small errors of frame-to-frame flow neither add up into drift nor stay as an offset.
// The pose is close by now, so the finest level is enough.
void PageFollower::holdToPicture(const Pyramid& frame) {
    // Only the windows the flow looks at are drawn, not the whole page.
    cv::Mat drawing = cv::Mat::zeros(m_frameSize, CV_8U);
    const cv::Rect inFrame({}, m_frameSize);
    const int reach = kWindow.width / 2 + 2;
    for (const cv::Point2f& p : m_frame) {
        const cv::Rect patch = cv::Rect(cv::Point(p) - cv::Point(reach, reach),
                                        cv::Size(2 * reach + 1, 2 * reach + 1)) &
                               inFrame;
        if (patch.empty()) continue;
        cv::Mat into = drawing(patch);
        cv::warpPerspective(m_picture, into,
                            cv::Matx33d(1, 0, -patch.x, 0, 1, -patch.y, 0, 0, 1) * m_homography,
                            patch.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    std::vector<cv::Point2f> inDrawing;
    std::vector<std::uint8_t> found;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(frame, drawing, m_frame, inDrawing, found, error, kWindow, 0,
                             kRefineCriteria);
    std::vector<cv::Point2f> points = m_frame;
    keepMarked(points, found);
    keepMarked(inDrawing, found);
    if (points.size() < static_cast<std::size_t>(kMinPoints)) return;
    std::vector<cv::Point2f> onPage;
    cv::perspectiveTransform(inDrawing, onPage, m_homography.inv());
    const auto fit = fitPage(onPage, points, m_page, m_frameSize, kRefineThreshold, mostPoints());
    if (!fit) return;
    keepMarked(points, fit->inliers);
    keepMarked(onPage, fit->inliers);
    m_frame = std::move(points);
    m_pagePoints = std::move(onPage);
    m_homography = fit->homography;
}

// A pose from the page picture replaces the followed one only where at least half the points
// agree on it: fewer means the flow was thrown off (a hand over the page, a lamp's glare).
int PageFollower::mostPoints() const {
    return std::max(kMinPoints, static_cast<int>(m_frame.size() + 1) / 2);
}

// Corners that move less than kSteadyMotion in a frame are blended with where they were shown,
// the more the less they move: a page held still sits still instead of trembling with the
// sensor's noise, and a page that is moved is followed at once.
void PageFollower::steady() {
    const Quad now = projectCorners(m_page, m_homography);
    const Quad shown = projectCorners(m_page, m_shown);
    const double share = std::clamp(cornerError(now, shown) / kSteadyMotion, kSteadyShare, 1.0);
    const float w = static_cast<float>(m_page.width), h = static_cast<float>(m_page.height);
    const Quad page = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    Quad blended;
    for (std::size_t i = 0; i < blended.size(); ++i)
        blended[i] = shown[i] + (now[i] - shown[i]) * static_cast<float>(share);
    m_shown = cv::getPerspectiveTransform(page.data(), blended.data());
}

}  // namespace brisklet
