#include "platform/tracking/Features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

namespace brisklet {

namespace {

// Scale is covered on the page's side: the page picture is indexed as a pyramid of its own,
// from larger than itself (a page held close to the camera shows more pixels than its stored
// picture) down to a sixth of its size (a page across the desk). Each level is detected on
// its own with its own share of features, so the small levels, which ORB's own pyramid would
// leave with a handful, keep enough to be found; keypoints are mapped back to the picture's
// pixels. Frames then need only a few levels (up to 1.44 times), which leaves more of their
// features at the finest level, where a page seen far away is.
//
// A close-up frame shows only a piece of the page, so the enlarged levels hold more features
// than the others. Enlarging softens the picture, as a close-up softens the frame, so their
// corners are taken at the lower threshold the recogniser uses on soft frames.
constexpr float kScaleFactor = 1.2f;
constexpr int kFrameLevels = 3;
struct PageLevel {
    float scale;   // of the page picture
    int features;  // detected at that scale
};
constexpr std::array<PageLevel, 14> kPageLevels = {{
    {2.9f, 200},
    {2.0f, 300},
    {1.4f, 200},
    {1.0f, 110},
    {0.83f, 90},
    {0.69f, 80},
    {0.58f, 70},
    {0.48f, 60},
    {0.40f, 55},
    {0.33f, 50},
    {0.28f, 45},
    {0.23f, 40},
    {0.19f, 35},
    {0.16f, 30},
}};

// A soft frame (out of focus or moving) is searched at half resolution, where a page across
// most of the desk is seen at a fifth to two fifths of its picture's size: a finely textured
// page's texture is gone there, and the corners left are not those of the sharp levels. So
// those levels are also blurred as a soft frame is (kLevelBlur pixels of the level), their
// contrast evened out as the soft frame's is, and detected again, with half their share of
// features. These come after all others, from octave kBlurredOctave on, and only a soft frame
// that the sharp features found nothing in is matched against them: they would crowd a sharp
// frame's matches and take the nearest matches of a close-up's corners.
constexpr float kBlurredFrom = 0.19f, kBlurredTo = 0.40f;  // the levels blurred
constexpr double kLevelBlur = 1.6;
constexpr int kBlurredShare = 2;    // a blurred level has 1 / this of the sharp level's features
constexpr int kBlurredOctave = 22;  // after the 14 levels and the 8 steep views

// ORB takes no corner within its patch (kOrbPatch) of a picture's edge, which on the small levels
// (those that find a page across the desk) is most of the page. Those levels are widened by
// kWidening pixels of their own edge repeated, so corners come up to 15 pixels from the page's
// edge; any that land outside the page are dropped when mapped back.
constexpr float kWidenBelow = 0.35f;
constexpr int kWidening = 16;

Features detect(cv::ORB& orb, const cv::Mat& grey) {
    Features features;
    orb.detectAndCompute(grey, cv::noArray(), features.keypoints, features.descriptors);
    if (features.descriptors.empty()) features.descriptors.create(0, kDescriptorBytes, CV_8U);
    return features;
}

// The strongest corners of a picture crowd into its busiest part, and a hand over that part
// would leave the page too few to be found by. So up to kCandidates times `count` corners are
// found and `count` of them dealt out over a grid of kSpreadCells a side: every cell's
// strongest first, then every cell's second, and so on, the stronger first within a round.
// Only the dealt ones get a descriptor.
constexpr int kCandidates = 16;
constexpr int kSpreadCells = 6;

Features detectSpread(const cv::Mat& grey, int count, int cornerThreshold) {
    auto orb = cv::ORB::create(kCandidates * count, kScaleFactor, 1, kOrbPatch, 0, 2,
                               cv::ORB::HARRIS_SCORE, kOrbPatch, cornerThreshold);
    std::vector<cv::KeyPoint> candidates;
    orb->detect(grey, candidates);
    const auto cellOf = [&](const cv::KeyPoint& k) {
        const auto along = [](float at, int side) {
            return std::clamp(static_cast<int>(at * kSpreadCells / static_cast<float>(side)), 0,
                              kSpreadCells - 1);
        };
        const int cell = along(k.pt.y, grey.rows) * kSpreadCells + along(k.pt.x, grey.cols);
        return static_cast<std::size_t>(cell);
    };
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    std::vector<std::pair<int, std::size_t>> dealing;  // round, candidate
    std::array<int, kSpreadCells * kSpreadCells> dealt{};
    for (std::size_t i = 0; i < candidates.size(); ++i)
        dealing.emplace_back(dealt[cellOf(candidates[i])]++, i);
    std::sort(dealing.begin(), dealing.end());
    dealing.resize(std::min(dealing.size(), static_cast<std::size_t>(count)));
    Features spread;
    for (const auto& [round, i] : dealing) spread.keypoints.push_back(candidates[i]);
    orb->compute(grey, spread.keypoints, spread.descriptors);
    if (spread.descriptors.empty()) spread.descriptors.create(0, kDescriptorBytes, CV_8U);
    return spread;
}

}  // namespace

cv::Mat toGrey(const cv::Mat& picture) {
    cv::Mat grey;
    switch (picture.channels()) {
        case 1:
            grey = picture.clone();
            break;
        case 3:
            cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
            break;
        case 4:
            cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
            break;
        default:
            return {};
    }
    if (grey.depth() != CV_8U) grey.convertTo(grey, CV_8U);
    return grey;
}

cv::Mat pagePicture(const cv::Mat& picture) {
    const int longSide = std::max(picture.cols, picture.rows);
    if (longSide <= kPageLongSide) return picture.clone();
    const double scale = static_cast<double>(kPageLongSide) / longSide;
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return scaled;
}

namespace {

// Steep views: the page leaned back, forward, or turned left or right by kViewTilt degrees,
// seen through a pinhole kViewFocal page-sides away and shrunk to kViewScale. A view's features
// are mapped back to the page picture, so a match to one still gives the page's own pose.
constexpr double kViewTilt = 60;
constexpr double kViewFocal = 1.5;
constexpr std::array<float, 2> kViewScales = {1.0f, 0.6f};
constexpr int kViewFeatures = 40;
constexpr int kTrackabilityFeatures = 500;

cv::Matx33d viewOf(cv::Size page, double tilt, bool aboutVertical, float scale) {
    const double w = page.width, h = page.height, f = kViewFocal * std::max(w, h);
    const double t = tilt * CV_PI / 180;
    std::array<cv::Point2f, 4> from = {
        {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}}};
    std::array<cv::Point2f, 4> to;
    for (std::size_t i = 0; i < 4; ++i) {
        double x = from[i].x - w / 2, y = from[i].y - h / 2;
        double& along = aboutVertical ? x : y;
        const double z = f - along * std::sin(t);
        along *= std::cos(t);
        to[i] = {static_cast<float>(scale * x * f / z), static_cast<float>(scale * y * f / z)};
    }
    const cv::Rect2f box = cv::boundingRect(std::vector<cv::Point2f>(to.begin(), to.end()));
    for (cv::Point2f& p : to) p -= box.tl();
    return cv::getPerspectiveTransform(from.data(), to.data());
}

void addFeatures(PageFeatures& out, std::vector<cv::Mat>& rows, const Features& found,
                 const cv::Matx33d& toPage, int octave) {
    std::vector<cv::Point2f> points;
    for (const cv::KeyPoint& k : found.keypoints) points.push_back(k.pt);
    if (points.empty()) return;
    cv::perspectiveTransform(points, points, toPage);
    const cv::Rect2f page(0, 0, static_cast<float>(out.imageSize.width) + 0.5f,
                          static_cast<float>(out.imageSize.height) + 0.5f);
    const double scale = std::sqrt(std::abs(
        cv::determinant(cv::Matx22d(toPage(0, 0), toPage(0, 1), toPage(1, 0), toPage(1, 1)))));
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!page.contains(points[i])) continue;
        cv::KeyPoint k = found.keypoints[i];
        k.pt = {std::clamp(points[i].x, 0.0f, static_cast<float>(out.imageSize.width)),
                std::clamp(points[i].y, 0.0f, static_cast<float>(out.imageSize.height))};
        k.size = static_cast<float>(k.size * scale);
        k.octave = octave;
        out.features.keypoints.push_back(k);
        rows.push_back(found.descriptors.row(static_cast<int>(i)));
    }
}

// The page picture at one level of its pyramid, widened by its own edge where small, and the
// homography from the level's pixels back to the picture's.
std::pair<cv::Mat, cv::Matx33d> pageLevel(const cv::Mat& grey, float scale) {
    cv::Mat scaled;
    cv::resize(grey, scaled, cv::Size(), scale, scale,
               scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    const int pad = scale < kWidenBelow ? kWidening : 0;
    if (pad > 0) cv::copyMakeBorder(scaled, scaled, pad, pad, pad, pad, cv::BORDER_REPLICATE);
    const double shift = pad / scale;
    return {scaled, cv::Matx33d(1 / scale, 0, -shift, 0, 1 / scale, -shift, 0, 0, 1)};
}

}  // namespace

PageFeatures extractPageFeatures(const cv::Mat& page) {
    const cv::Mat grey = toGrey(page);
    PageFeatures out{grey.size(), {}};
    std::vector<cv::Mat> rows;
    int octave = 0;
    for (const auto& [scale, count] : kPageLevels) {
        const auto [level, toPage] = pageLevel(grey, scale);
        addFeatures(out, rows, detectSpread(level, count, scale > 1 ? kSoftCorners : kSharpCorners),
                    toPage, octave++);
    }
    for (const float scale : kViewScales) {
        for (const bool aboutVertical : {false, true}) {
            for (const double tilt : {kViewTilt, -kViewTilt}) {
                const cv::Matx33d view = viewOf(grey.size(), tilt, aboutVertical, scale);
                std::vector<cv::Point2f> corners = {{0, 0},
                                                    {float(grey.cols), 0},
                                                    {float(grey.cols), float(grey.rows)},
                                                    {0, float(grey.rows)}};
                cv::perspectiveTransform(corners, corners, view);
                const cv::Rect size = cv::boundingRect(corners);
                cv::Mat warped;
                cv::warpPerspective(grey, warped, view, size.br() + cv::Point(1, 1) - cv::Point(),
                                    cv::INTER_AREA, cv::BORDER_REPLICATE);
                addFeatures(out, rows, detectSpread(warped, kViewFeatures, kSharpCorners),
                            view.inv(), octave++);
            }
        }
    }
    const cv::Ptr<cv::CLAHE> evener = makeContrastEvener();
    octave = kBlurredOctave;
    for (const auto& [scale, count] : kPageLevels) {
        if (scale < kBlurredFrom || scale > kBlurredTo) continue;
        auto [level, toPage] = pageLevel(grey, scale);
        cv::GaussianBlur(level, level, {}, kLevelBlur);
        evener->apply(level, level);
        addFeatures(out, rows, detectSpread(level, count / kBlurredShare, kSoftCorners), toPage,
                    octave++);
    }
    if (rows.empty()) {
        out.features.descriptors.create(0, kDescriptorBytes, CV_8U);
    } else {
        cv::vconcat(rows, out.features.descriptors);
    }
    return out;
}

std::size_t sharpFeatureCount(const PageFeatures& page) {
    const auto& k = page.features.keypoints;
    return static_cast<std::size_t>(
        std::find_if(k.begin(), k.end(),
                     [](const cv::KeyPoint& p) { return p.octave >= kBlurredOctave; }) -
        k.begin());
}

cv::Ptr<cv::CLAHE> makeContrastEvener() { return cv::createCLAHE(2.0, {8, 8}); }

FrameFeatureExtractor::FrameFeatureExtractor(int maxFeatures, int cornerThreshold)
    : m_orb(cv::ORB::create(maxFeatures, kScaleFactor, kFrameLevels, kOrbPatch, 0, 2,
                            cv::ORB::HARRIS_SCORE, kOrbPatch, cornerThreshold)) {}

int hammingDistance(const std::uint8_t* a, const std::uint8_t* b) {
    int bits = 0;
    for (int i = 0; i < kDescriptorBytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        bits += std::popcount(x ^ y);
    }
    return bits;
}

int trackabilityOf(const cv::Mat& picture) {
    // Plain ORB features of the picture alone: the score is about the page, not the index.
    const cv::Mat grey = toGrey(picture);
    if (grey.empty()) return 0;
    PageFeatures page{grey.size(), detect(*cv::ORB::create(kTrackabilityFeatures), grey)};
    const auto& points = page.features.keypoints;
    if (points.empty() || page.imageSize.empty()) return 0;
    // Coverage: cells of a grid over the page that hold a few features.
    constexpr int kCells = 8, kPerCell = 3;
    std::array<int, kCells * kCells> cells{};
    for (const cv::KeyPoint& k : points) {
        const int x =
            std::min(static_cast<int>(k.pt.x * kCells / page.imageSize.width), kCells - 1);
        const int y =
            std::min(static_cast<int>(k.pt.y * kCells / page.imageSize.height), kCells - 1);
        ++cells[static_cast<std::size_t>(y) * kCells + static_cast<std::size_t>(x)];
    }
    const double covered = static_cast<double>(std::count_if(cells.begin(), cells.end(),
                                                             [](int n) { return n >= kPerCell; })) /
                           cells.size();
    // Distinct features: those with no look-alike farther away than a tenth of the page.
    constexpr int kLookAlike = 50;  // bits: closer descriptors would be taken for each other
    const float apart =
        0.1f * static_cast<float>(std::max(page.imageSize.width, page.imageSize.height));
    int distinct = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool alike = false;
        for (std::size_t j = 0; j < points.size() && !alike; ++j) {
            alike =
                cv::norm(points[i].pt - points[j].pt) > apart &&
                hammingDistance(page.features.descriptors.ptr(static_cast<int>(i)),
                                page.features.descriptors.ptr(static_cast<int>(j))) < kLookAlike;
        }
        distinct += !alike;
    }
    // A third of the page covered is enough: a picture with one sharp subject on a soft
    // background is found by its subject, as long as the subject is not a speck.
    constexpr double kPlenty = 250, kWellCovered = 0.3;
    const double score = std::min(1.0, distinct / kPlenty) * std::min(1.0, covered / kWellCovered);
    return static_cast<int>(std::lround(100 * score));
}

Features FrameFeatureExtractor::extract(const cv::Mat& grey) const { return detect(*m_orb, grey); }

}  // namespace brisklet
