#include "platform/tracking/PageLikeness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/tracking/PageGeometry.h"

namespace brisklet {

namespace {

constexpr int kLargestTile = 24, kSmallestTile = 12;  // frame pixels a side
constexpr double kTilesAPage = 64;  // a page has about this many tiles, when no tile is too small
constexpr double kTextured = 6;     // grey levels of spread the drawn tile must have, less its ramp
constexpr float kTileAgrees = 0.5f;  // correlation of an agreeing tile, at least
// Tiles that must agree: a look-alike placed by a few features agrees by chance in a handful,
// most often a page seen small.
constexpr int kMinAgreeing = 8;
// Shares of the tiles that must agree: of all of them; or, for a page partly covered, a smaller
// share of all and most of those where its features are seen. A page of the same layout agrees
// by its lines and borders in up to a quarter of its tiles, and scattered over the page.
constexpr double kAgreeingShare = 0.4;
constexpr double kCoveredShare = 0.2, kSeenShare = 0.7;
constexpr int kMinSeenAgreeing = 5;  // tiles, where a covered page is seen
// A close-up found in one frame agrees nearly everywhere; it must in this share of its tiles,
// and is not taken as partly covered.
constexpr double kCloseUpShare = 0.6;
// Blurs tried on the drawing, frame pixels: a frame out of focus or moving is compared with a
// drawing as soft as it. By sharpness, not by likeness, which blurring would raise for any
// page of the same layout (its lines of text turn into the same bands).
constexpr std::array<double, 7> kBlurs = {1, 1.5, 2, 3, 4.5, 6.5, 9};
constexpr double kFrameNoise = 2.0;  // sigma that takes the sensor's noise off the frame

// A tile less its best plane (brightness and an even slope of it): a ramp of light, a sky or
// a magnified soft area looks like any other ramp, and says nothing about which page is seen.
cv::Mat unramped(const cv::Mat& tile) {
    cv::Mat values;
    tile.convertTo(values, CV_32F);
    cv::Mat x(tile.size(), CV_32F), y(tile.size(), CV_32F);
    for (int r = 0; r < tile.rows; ++r)
        for (int c = 0; c < tile.cols; ++c) {
            x.at<float>(r, c) = static_cast<float>(c - (tile.cols - 1) / 2.0);
            y.at<float>(r, c) = static_cast<float>(r - (tile.rows - 1) / 2.0);
        }
    const double slopeX = values.dot(x) / x.dot(x), slopeY = values.dot(y) / y.dot(y);
    values -= cv::mean(values)[0];
    values -= x * slopeX + y * slopeY;
    return values;
}

// The frame's box around the outline, the drawing in it and where the page covers it.
struct Drawn {
    cv::Rect box;
    cv::Mat frame, drawing, inside;
};

Drawn draw(const cv::Mat& grey, const cv::Mat& picture, const cv::Matx33d& pose) {
    Drawn d;
    const Quad outline = projectCorners(picture.size(), pose);
    d.box = cv::boundingRect(std::vector<cv::Point2f>(outline.begin(), outline.end())) &
            cv::Rect({}, grey.size());
    if (d.box.width < kSmallestTile || d.box.height < kSmallestTile) return d;
    const cv::Matx33d toBox = cv::Matx33d(1, 0, -d.box.x, 0, 1, -d.box.y, 0, 0, 1) * pose;
    cv::warpPerspective(picture, d.drawing, toBox, d.box.size());
    const cv::Mat page(picture.size(), CV_8U, cv::Scalar(255));
    cv::warpPerspective(page, d.inside, toBox, d.box.size(), cv::INTER_NEAREST);
    cv::erode(d.inside, d.inside, cv::Mat(), {-1, -1}, 2);  // the edge is the desk's too
    cv::GaussianBlur(grey(d.box), d.frame, {}, kFrameNoise);
    return d;
}

}  // namespace

double sharpness(const cv::Mat& grey, const cv::Mat& mask) {
    cv::Mat edges;
    cv::Laplacian(grey, edges, CV_16S);  // holds every 8-bit Laplacian exactly
    cv::Scalar mean, greySpread, edgeSpread;
    cv::meanStdDev(grey, mean, greySpread, mask);
    cv::meanStdDev(edges, mean, edgeSpread, mask);
    return greySpread[0] > 1 ? edgeSpread[0] / greySpread[0] : 0;
}

double blurToSharpness(const cv::Mat& frame, cv::Mat& drawing, const cv::Mat& mask,
                       std::span<const double> sigmas) {
    const double target = sharpness(frame, mask);
    double closest = std::abs(sharpness(drawing, mask) - target), best = 0;
    cv::Mat closestDrawing = drawing;
    for (const double sigma : sigmas) {
        cv::Mat blurred;
        cv::GaussianBlur(drawing, blurred, {}, sigma);
        const double off = std::abs(sharpness(blurred, mask) - target);
        if (off >= closest) break;
        closest = off;
        best = sigma;
        closestDrawing = blurred;
    }
    drawing = closestDrawing;
    return best;
}

bool Likeness::agrees() const {
    if (agreeing < kMinAgreeing) return false;
    if (closeUp) return agreeing >= kCloseUpShare * looked;
    return agreeing >= kAgreeingShare * looked ||
           (agreeing >= kCoveredShare * looked && agreeingWhereSeen >= kMinSeenAgreeing &&
            agreeingWhereSeen >= kSeenShare * lookedWhereSeen);
}

Likeness pictureLikeness(const cv::Mat& grey, const cv::Mat& picture, const cv::Matx33d& pose,
                         const SharedCells& shared, std::span<const cv::Point2f> evidence) {
    Likeness out;
    if (picture.empty() || grey.empty()) return out;
    Drawn d = draw(grey, picture, pose);
    if (d.drawing.empty()) return out;
    const cv::Matx33d toPage = pose.inv();
    const Quad outline = projectCorners(picture.size(), pose);
    const double area = cv::contourArea(std::vector<cv::Point2f>(outline.begin(), outline.end()));
    const int side =
        std::clamp(static_cast<int>(std::sqrt(area / kTilesAPage)), kSmallestTile, kLargestTile);
    out.closeUp = area > kCloseUpScale * kCloseUpScale * picture.size().area();
    // Where the page is seen: tiles with a point of the evidence on them or beside them.
    const auto isSeen = [&](cv::Point2f at) {
        return evidence.empty() ||
               std::any_of(evidence.begin(), evidence.end(), [&](cv::Point2f p) {
                   return std::abs(p.x - at.x) <= side && std::abs(p.y - at.y) <= side;
               });
    };
    // How soft the frame is, told where the page is seen: a hand over the rest has its own.
    cv::Mat softness = d.inside.clone();
    if (!evidence.empty()) {
        cv::Mat where = cv::Mat::zeros(d.inside.size(), CV_8U);
        for (const cv::Point2f& p : evidence)
            cv::circle(where, cv::Point(p - cv::Point2f(d.box.tl())), side, cv::Scalar(255),
                       cv::FILLED);
        softness &= where;
        if (cv::countNonZero(softness) == 0) softness = d.inside;
    }
    const cv::Mat sharp = d.drawing.clone();  // where the page is textured, however soft the frame
    blurToSharpness(d.frame, d.drawing, softness, kBlurs);
    for (int y = 0; y + side <= d.box.height; y += side) {
        for (int x = 0; x + side <= d.box.width; x += side) {
            const cv::Rect tile(x, y, side, side);
            if (cv::countNonZero(d.inside(tile)) < tile.area()) continue;
            const cv::Point2f at(static_cast<float>(d.box.x + x + side / 2.0),
                                 static_cast<float>(d.box.y + y + side / 2.0));
            const cv::Vec3d middle = toPage * cv::Vec3d(at.x, at.y, 1);
            const cv::Point2f onPage(static_cast<float>(middle[0] / middle[2]),
                                     static_cast<float>(middle[1] / middle[2]));
            if (shared.at(picture.size(), onPage)) continue;
            cv::Scalar mean, spread;
            cv::meanStdDev(unramped(sharp(tile)), mean, spread);
            if (spread[0] < kTextured) continue;
            cv::Mat likeness;
            cv::matchTemplate(unramped(d.frame(tile)), unramped(d.drawing(tile)), likeness,
                              cv::TM_CCOEFF_NORMED);
            const bool agrees = likeness.at<float>(0, 0) >= kTileAgrees;
            ++out.looked;
            out.agreeing += agrees;
            if (!isSeen(at)) continue;
            ++out.lookedWhereSeen;
            out.agreeingWhereSeen += agrees;
        }
    }
    return out;
}

}  // namespace brisklet
