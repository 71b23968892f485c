/*
 * Draws sample pages and desk backgrounds from a seeded random generator, and works out where a
 * page lands when a pinhole camera looks at it. A pose becomes four frame corners, the corners
 * become a homography, and renderPage warps the page through it onto a copy of the background. The
 * drawing helpers share their caller's generator by reference, so one draw added or removed
 * changes what is drawn after it.
 */
#include "platform/tracking/Synthetic.h"

#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <string>

namespace brisklet {

namespace {

// Keep in step with the comparisons in namedPose: a name listed only here would be offered and
// then give no pose.
constexpr std::array<std::string_view, 7> kPoseNames = {"centre", "tilted", "far",    "near",
                                                        "left",   "right",  "rotated"};

// Distance of the camera's focal point from the page, in frame pixels: sets how strongly a
// tilted page narrows towards its far edge.
constexpr double kFocal = 700;

// The upper bound is exclusive, so (0, 200) gives channels from 0 to 199.
cv::Scalar randomColour(cv::RNG& rng, int low, int high) {
    return {static_cast<double>(rng.uniform(low, high)),
            static_cast<double>(rng.uniform(low, high)),
            static_cast<double>(rng.uniform(low, high))};
}

cv::Point randomPoint(cv::RNG& rng, cv::Size size) {
    return {rng.uniform(0, size.width), rng.uniform(0, size.height)};
}

std::string randomWord(cv::RNG& rng) {
    std::string word(static_cast<std::size_t>(rng.uniform(3, 9)), 'a');
    for (char& c : word) c = static_cast<char>('a' + rng.uniform(0, 26));
    return word;
}

// Nearest-neighbour scaling keeps the cell edges hard, which gives corners to detect. A side of 40
// to 119 pixels makes 5 to 14 cells. The picture must be at least as large as the patch, or the
// rectangle falls outside it.
void drawNoisePatch(cv::Mat& picture, cv::RNG& rng) {
    const cv::Size size(rng.uniform(40, 120), rng.uniform(40, 120));
    const cv::Point at = randomPoint(rng, picture.size() - size);
    cv::Mat cells(size / 8, CV_8UC3);
    rng.fill(cells, cv::RNG::UNIFORM, 0, 256);
    cv::Mat patch;
    cv::resize(cells, patch, size, 0, 0, cv::INTER_NEAREST);
    patch.copyTo(picture(cv::Rect(at, size)));
}

}  // namespace

cv::Mat drawSamplePage(unsigned seed, cv::Size size) {
    cv::RNG rng(0x9a9e0000u + seed);
    cv::Mat page(size, CV_8UC3, cv::Scalar(245, 245, 240));
    for (int i = 0; i < 3; ++i) drawNoisePatch(page, rng);
    for (int i = 0; i < 12; ++i) {
        const cv::Point a = randomPoint(rng, size);
        const cv::Point b = randomPoint(rng, size);
        if (i % 3 == 0) {
            cv::circle(page, a, rng.uniform(10, 50), randomColour(rng, 0, 200), cv::FILLED);
        } else if (i % 3 == 1) {
            // A quarter of the way from a to b keeps the box small and inside the page: a (100,
            // 100) and b (300, 500) give a far corner of (150, 200).
            cv::rectangle(page, a, a + (b - a) / 4, randomColour(rng, 0, 200), cv::FILLED);
        } else {
            cv::line(page, a, b, randomColour(rng, 0, 160), rng.uniform(2, 6));
        }
    }
    // Text goes on last, dark over the shapes. The row step is drawn anew on each pass, so the
    // baselines are 28 to 47 pixels apart.
    for (int y = 30; y < size.height - 10; y += rng.uniform(28, 48)) {
        std::string line = randomWord(rng) + " " + randomWord(rng) + " " + randomWord(rng);
        cv::putText(page, line, {rng.uniform(5, 40), y}, cv::FONT_HERSHEY_SIMPLEX,
                    rng.uniform(6, 11) / 10.0, randomColour(rng, 0, 90), 2, cv::LINE_AA);
    }
    return page;
}

cv::Mat drawBackground(unsigned seed, cv::Size size) {
    cv::RNG rng(0xdec0000u + seed);
    // One random cell per 16 pixels, 40 by 30 for a 640 by 480 desk, smoothed by the cubic resize
    // into soft blotches. A side under 16 would leave nothing to resize.
    cv::Mat coarse(size / 16, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 90, 170);
    cv::Mat desk;
    cv::resize(coarse, desk, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat grain(size, CV_8UC3);
    // Unsigned pixels clip the negative half of the noise to zero, so the grain only brightens.
    rng.fill(grain, cv::RNG::NORMAL, 0, 6);
    desk += grain;
    for (int i = 0; i < 8; ++i) {
        const cv::Point a = randomPoint(rng, size);
        cv::ellipse(desk, a, {rng.uniform(10, 60), rng.uniform(5, 30)}, rng.uniform(0, 180), 0, 360,
                    randomColour(rng, 40, 220), cv::FILLED, cv::LINE_AA);
        cv::line(desk, a, randomPoint(rng, size), randomColour(rng, 40, 220), 3, cv::LINE_AA);
    }
    return desk;
}

std::span<const std::string_view> poseNames() { return kPoseNames; }

std::optional<PagePose> namedPose(std::string_view name) {
    const cv::Point2f middle(kCameraSize.width / 2.0f, kCameraSize.height / 2.0f);
    if (name == "centre") return PagePose{middle, 360, 0, 0};
    if (name == "tilted") return PagePose{middle, 340, 0, 35};
    if (name == "far") return PagePose{middle, 200, 0, 0};
    if (name == "near") return PagePose{middle, 460, 0, 0};
    if (name == "left") return PagePose{{210, 240}, 300, 0, 0};
    if (name == "right") return PagePose{{430, 240}, 300, 0, 0};
    if (name == "rotated") return PagePose{middle, 320, 30, 0};
    return std::nullopt;
}

// Scales the page to the pose's height, tilts it, projects it, then turns and moves it. For a 480
// by 640 page in the "tilted" pose the half sizes are 127.5 and 170; the top edge comes out about
// 224 pixels wide and the bottom about 296.
Quad poseCorners(cv::Size page, const PagePose& pose) {
    const double scale = pose.height / page.height;
    const double halfW = page.width * scale / 2, halfH = page.height * scale / 2;
    const double tilt = pose.tilt * std::numbers::pi / 180;
    const double turn = pose.rotation * std::numbers::pi / 180;
    const std::array<cv::Point2d, 4> flat = {
        {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}}};
    Quad corners;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        // Lean back about the horizontal axis, then look at it through a pinhole at kFocal.
        const double y = flat[i].y * std::cos(tilt);
        // The top edge has negative y, so it moves away from the camera and shrinks. Without tilt
        // z equals kFocal and the page keeps exactly its scaled size. z must stay above zero.
        const double z = kFocal - flat[i].y * std::sin(tilt);
        const double px = flat[i].x * kFocal / z, py = y * kFocal / z;
        // The turn comes after the projection, so it spins the finished outline within the
        // picture; with y pointing down, a positive angle looks clockwise.
        corners[i] = {
            static_cast<float>(pose.centre.x + px * std::cos(turn) - py * std::sin(turn)),
            static_cast<float>(pose.centre.y + px * std::sin(turn) + py * std::cos(turn))};
    }
    return corners;
}

cv::Matx33d poseHomography(cv::Size page, const PagePose& pose) {
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    // Same corner order as poseCorners, since the points are paired by index.
    const Quad pageCorners = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    const Quad frameCorners = poseCorners(page, pose);
    return cv::getPerspectiveTransform(pageCorners.data(), frameCorners.data());
}

cv::Mat renderPage(const cv::Mat& background, const cv::Mat& page, const cv::Matx33d& homography) {
    cv::Mat frame = background.clone();
    // Shares the page's pixels at first; the grey conversion needs another type and so allocates
    // its own, leaving the caller's page unchanged.
    cv::Mat source = page;
    if (page.channels() == 1 && frame.channels() == 3)
        cv::cvtColor(page, source, cv::COLOR_GRAY2BGR);
    // The transparent border leaves frame pixels outside the page as they were, which is what
    // keeps the background visible.
    cv::warpPerspective(source, frame, homography, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    return frame;
}

}  // namespace brisklet
