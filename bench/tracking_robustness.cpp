// How well pages are found the way a learner holds the book: real photographs used as pages,
// shown far, tilted, blurred, half covered, close up and in dim light, every frame with sensor
// noise and JPEG. The index holds 200 pages (the photographs and drawn pages), so recall, false
// pages and time per frame are those of a full book. Prints one table with the goals beside it.
//
//   recall   share of trials whose page was found (any placement)
//   trackable the same over the photographs whose trackability brisklet-pack accepts
//   placed   share of trials whose page was found with every corner within 10 px of the truth
//   cornerPx median worst-corner distance of the found pages, frame pixels
//
// Also: a real photographed pair (OpenCV's box sample) against a homography estimated
// carefully from the pair itself, frames without a page, and a still page followed under
// noise (the mean offset and the spread of its corners over the followed frames), and pages
// brought close while followed: found at a comfortable view, then approached over some 36
// frames until shown at 4x their stored picture's size (the rows "brought close 2x / 3x / 4x":
// the page still followed when the approach first reaches that size; "in view": placement
// measured at the frame's corners, since the page's own lie far outside the frame).
//
// Usage: bench_tracking_robustness [PHOTO_FOLDER] [--only LABEL]
//   PHOTO_FOLDER  default: the mate-backgrounds photos
//   --only LABEL  only the levels whose label begins so ("tilt", "page bent"), nothing else: a
//                 quicker look while tuning, with the whole run's figures for those levels

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "TrackingScenes.h"
#include "platform/tracking/Recogniser.h"

namespace {

using namespace brisklet;
using namespace brisklet::bench;

constexpr int kTrials = 6;               // per photograph and level
constexpr unsigned kCameraDraws = 2026;  // seed of the camera's conditions' own draws
constexpr double kPlacedPx = 10;

enum class Condition {
    FullView,
    Distance,
    Tilt,
    Blur,
    Occlusion,
    CloseUp,
    Dim,
    MotionBlur,
    Bend,
    Glare,
    Gradient,
    RollingShutter
};

// What a level's goal counts: the trials whose page was found, or found and placed.
enum class Counted { None, Found, Placed };

struct Level {
    Condition condition;
    double value;
    const char* label;
    const char* today;  // recall measured before this benchmark's changes, from the issue
    const char* goal;
    Counted counted = Counted::None;  // which share the goal asks of the trackable pages
    double goalPercent = 0;
};

const std::vector<Level>& levels() {
    static const std::vector<Level> all = {
        {Condition::FullView, 1, "full view", "", ""},
        {Condition::Distance, 3, "distance 3x", "96 %", ">= 98 %", Counted::Found, 98},
        {Condition::Distance, 4, "distance 4x", "69 %", ">= 95 %", Counted::Found, 95},
        {Condition::Distance, 5, "distance 5x", "-", ">= 80 %", Counted::Found, 80},
        {Condition::Tilt, 45, "tilt 45 deg", "97 %", ">= 99 %", Counted::Found, 99},
        {Condition::Tilt, 60, "tilt 60 deg", "44 %", ">= 95 %", Counted::Found, 95},
        {Condition::Tilt, 70, "tilt 70 deg", "90 %", ">= 85 %", Counted::Found, 85},
        {Condition::Blur, 2, "blur sigma 2", "93 %", ">= 99 %", Counted::Found, 99},
        {Condition::Blur, 3, "blur sigma 3", "29 %", ">= 95 %", Counted::Found, 95},
        {Condition::Blur, 4, "blur sigma 4", "-", ">= 80 %", Counted::Found, 80},
        {Condition::Occlusion, 0.4, "occlusion 40 %", "96 %", ">= 99 %", Counted::Found, 99},
        {Condition::Occlusion, 0.5, "occlusion 50 %", "94 %", ">= 97 %", Counted::Found, 97},
        {Condition::Occlusion, 0.6, "occlusion 60 %", "-", ">= 90 %"},
        {Condition::CloseUp, 1.5, "close-up 1.5x", "~1.5x", "found"},
        {Condition::CloseUp, 2, "close-up 2x", "", "found"},
        {Condition::CloseUp, 3, "close-up 3x", "", "found"},
        {Condition::CloseUp, 4, "close-up 4x", "", "found (<= 4x)"},
        {Condition::Dim, 1, "dim -0.25 / x0.6", "7.3 px", "corner <= 3 px"},
    };
    return all;
}

// The conditions of a learner's real camera and book, measured after the others with their own
// random draws, so the rows above keep their figures.
const std::vector<Level>& cameraLevels() {
    static const std::vector<Level> all = {
        {Condition::MotionBlur, 5, "motion blur 5 px", "100 %", "", Counted::None},
        {Condition::MotionBlur, 10, "motion blur 10 px", "94.8 %", ">= 98 %", Counted::Found, 98},
        {Condition::MotionBlur, 15, "motion blur 15 px", "85.4 %", ">= 95 %", Counted::Found, 95},
        {Condition::MotionBlur, 25, "motion blur 25 px", "53.1 %", ">= 80 %", Counted::Found, 80},
        {Condition::Bend, 10, "page bent 10 mm", "100 %", ">= 99 % placed", Counted::Placed, 99},
        {Condition::Bend, 20, "page bent 20 mm", "92 %", ">= 95 % placed", Counted::Placed, 95},
        {Condition::Bend, 30, "page bent 30 mm", "58 %", ">= 85 % placed", Counted::Placed, 85},
        {Condition::Glare, 0.1, "glare 10 %", "met", ">= 99 %", Counted::Found, 99},
        {Condition::Glare, 0.2, "glare 20 %", "met", ">= 97 %", Counted::Found, 97},
        {Condition::Glare, 0.3, "glare 30 %", "met", ">= 90 %", Counted::Found, 90},
        {Condition::Gradient, 0.3, "lighting gradient", "", "", Counted::None},
        {Condition::RollingShutter, 0.08, "rolling shutter", "", "", Counted::None},
    };
    return all;
}

// Covers `share` of the page's area with a band of another desk, from a random side.
void occlude(Shot& shot, cv::Size page, const PagePose& pose, double share, unsigned seed,
             std::mt19937& random) {
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    const float s = static_cast<float>(share);
    std::vector<cv::Point2f> band;
    switch (random() % 4) {
        case 0:
            band = {{0, 0}, {w * s, 0}, {w * s, h}, {0, h}};
            break;
        case 1:
            band = {{w * (1 - s), 0}, {w, 0}, {w, h}, {w * (1 - s), h}};
            break;
        case 2:
            band = {{0, 0}, {w, 0}, {w, h * s}, {0, h * s}};
            break;
        default:
            band = {{0, h * (1 - s)}, {w, h * (1 - s)}, {w, h}, {0, h}};
            break;
    }
    std::vector<cv::Point2f> inFrame;
    cv::perspectiveTransform(band, inFrame, poseHomography(page, pose));
    std::vector<cv::Point> polygon(inFrame.begin(), inFrame.end());
    cv::Mat mask = cv::Mat::zeros(shot.frame.size(), CV_8U);
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
    drawBackground(seed).copyTo(shot.frame, mask);
}

// A line kernel of `length` pixels at a random angle: the camera moved during the exposure.
void motionBlur(cv::Mat& frame, double length, std::mt19937& random) {
    const int side = static_cast<int>(length) | 1;
    const double angle = std::uniform_real_distribution<double>(0, CV_PI)(random);
    const cv::Point2d half = cv::Point2d(std::cos(angle), std::sin(angle)) * (length / 2);
    const cv::Point2d middle(side / 2.0, side / 2.0);
    cv::Mat kernel = cv::Mat::zeros(side, side, CV_32F);
    // Drawn at 8x and shrunk, so the line's weight is spread evenly at any angle.
    cv::Mat fine = cv::Mat::zeros(side * 8, side * 8, CV_32F);
    cv::line(fine, (middle - half) * 8 + cv::Point2d(4, 4), (middle + half) * 8 + cv::Point2d(4, 4),
             cv::Scalar(1), 8, cv::LINE_AA);
    cv::resize(fine, kernel, kernel.size(), 0, 0, cv::INTER_AREA);
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, {-1, -1}, 0, cv::BORDER_REFLECT);
}

// The synthetic camera's focal length, frame pixels (as poseCorners draws a page).
constexpr double kFocal = 700;
constexpr double kA4Width = 210;  // mm: the sag is given on an A4 page

// A page of an open book, bent into a cylinder about its vertical axis with `sagMm` of sag at
// its middle, the paper not stretching: each page column keeps its length along the arc. The
// page stands in the pose as poseCorners places a flat one, its middle column where the flat
// page's is, the rest bulging towards the camera.
struct BentPage {
    double radius = 0, angle = 0;  // of the arc, page pixels and radians; angle 0 is flat
    // Where page point (x, y) lies, centred on the page's middle, in page pixels: x across,
    // y down, z towards the camera.
    cv::Point3d at(cv::Size page, double x, double y) const {
        const double u = x - page.width / 2.0, v = y - page.height / 2.0;
        if (angle == 0) return {u, v, 0};
        const double phi = u / radius;
        return {radius * std::sin(phi), v, radius * (std::cos(phi) - std::cos(angle / 2))};
    }
};

BentPage bentPage(cv::Size page, double sagMm) {
    const double width = page.width, sag = sagMm * page.width / kA4Width;
    // sag / width = (1 - cos(a / 2)) / a grows with the arc's angle a: halve the interval.
    double low = 1e-6, high = 2 * CV_PI - 1e-6;
    for (int i = 0; i < 60; ++i) {
        const double a = (low + high) / 2;
        ((1 - std::cos(a / 2)) / a < sag / width ? low : high) = a;
    }
    return {width / low, low};
}

cv::Point2f project(const cv::Point3d& p, cv::Size page, const PagePose& pose) {
    const double scale = pose.height / page.height;
    const double tilt = pose.tilt * CV_PI / 180, turn = pose.rotation * CV_PI / 180;
    const double x = p.x * scale, y0 = p.y * scale, z0 = p.z * scale;
    const double y = y0 * std::cos(tilt) - z0 * std::sin(tilt);
    const double z = kFocal - y0 * std::sin(tilt) - z0 * std::cos(tilt);
    const double px = x * kFocal / z, py = y * kFocal / z;
    return {static_cast<float>(pose.centre.x + px * std::cos(turn) - py * std::sin(turn)),
            static_cast<float>(pose.centre.y + px * std::sin(turn) + py * std::cos(turn))};
}

// Drawn strip by strip, each nearly flat and drawn by its own homography.
Shot renderBent(const cv::Mat& desk, const cv::Mat& page, const PagePose& pose, double sagMm) {
    constexpr int kStrips = 48;
    const BentPage bent = bentPage(page.size(), sagMm);
    const auto frameAt = [&](double x, double y) {
        return project(bent.at(page.size(), x, y), page.size(), pose);
    };
    Shot shot{desk.clone(), {}};
    const double h = page.rows;
    for (int s = 0; s < kStrips; ++s) {
        const double x0 = page.cols * s / double(kStrips),
                     x1 = page.cols * (s + 1) / double(kStrips);
        const std::array<cv::Point2f, 4> from = {
            {{float(x0), 0}, {float(x1), 0}, {float(x1), float(h)}, {float(x0), float(h)}}};
        const std::array<cv::Point2f, 4> to = {
            {frameAt(x0, 0), frameAt(x1, 0), frameAt(x1, h), frameAt(x0, h)}};
        const cv::Matx33d strip = cv::getPerspectiveTransform(from.data(), to.data());
        cv::Mat drawn, mask = cv::Mat::zeros(desk.size(), CV_8U);
        cv::warpPerspective(page, drawn, strip, desk.size());
        // A pixel more on each side, so the strips meet without a seam.
        std::vector<cv::Point> polygon;
        const cv::Point2f middle = (to[0] + to[1] + to[2] + to[3]) / 4;
        for (const cv::Point2f& c : to) {
            const cv::Point2f out = c - middle;
            polygon.emplace_back(c + out * (1.0f / std::max(1.0f, float(cv::norm(out)))));
        }
        cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
        drawn.copyTo(shot.frame, mask);
    }
    shot.corners = {frameAt(0, 0), frameAt(page.cols, 0), frameAt(page.cols, h), frameAt(0, h)};
    return shot;
}

// A lamp's reflection: a bright patch with a soft edge over `share` of the page's area.
void glare(Shot& shot, double share, std::mt19937& random) {
    const std::vector<cv::Point2f> outline(shot.corners.begin(), shot.corners.end());
    const double area = cv::contourArea(outline);
    const double radius = std::sqrt(share * area / CV_PI);
    std::uniform_real_distribution<float> along(0.25f, 0.75f);
    const float u = along(random), v = along(random);
    const cv::Point2f centre = shot.corners[0] + (shot.corners[1] - shot.corners[0]) * u +
                               (shot.corners[3] - shot.corners[0]) * v;
    cv::Mat light = cv::Mat::zeros(shot.frame.size(), CV_32F);
    cv::circle(light, centre, static_cast<int>(radius), cv::Scalar(1), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(light, light, {}, radius / 6);
    cv::Mat frame;
    shot.frame.convertTo(frame, CV_32FC3);
    cv::Mat light3;
    cv::merge(std::vector<cv::Mat>(3, light), light3);
    frame = frame.mul(cv::Scalar::all(1) - light3) + light3 * 255;
    frame.convertTo(shot.frame, CV_8UC3);
}

// A lamp to one side: the light falls off across the frame to `darkest` of its brightness.
void lightingGradient(cv::Mat& frame, double darkest, std::mt19937& random) {
    const double angle = std::uniform_real_distribution<double>(0, 2 * CV_PI)(random);
    const cv::Point2d direction(std::cos(angle), std::sin(angle));
    cv::Mat gain(frame.size(), CV_32FC3);
    const double reach = std::abs(direction.x) * frame.cols + std::abs(direction.y) * frame.rows;
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            const double t =
                ((x - frame.cols / 2.0) * direction.x + (y - frame.rows / 2.0) * direction.y) /
                    reach +
                0.5;
            gain.at<cv::Vec3f>(y, x) = cv::Vec3f::all(static_cast<float>(1 - (1 - darkest) * t));
        }
    cv::Mat lit;
    frame.convertTo(lit, CV_32FC3);
    lit = lit.mul(gain);
    lit.convertTo(frame, CV_8UC3);
}

// A rolling shutter reads the rows one after the other while the camera pans: each row is
// shifted by `skew` pixels per row from the middle one, left or right.
void rollingShutter(Shot& shot, double skew, std::mt19937& random) {
    const double k = random() % 2 ? skew : -skew;
    const double middle = shot.frame.rows / 2.0;
    cv::Mat mapX(shot.frame.size(), CV_32F), mapY(shot.frame.size(), CV_32F);
    for (int y = 0; y < shot.frame.rows; ++y)
        for (int x = 0; x < shot.frame.cols; ++x) {
            mapX.at<float>(y, x) = static_cast<float>(x - k * (y - middle));
            mapY.at<float>(y, x) = static_cast<float>(y);
        }
    cv::remap(shot.frame, shot.frame, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    for (cv::Point2f& c : shot.corners) c.x += static_cast<float>(k * (c.y - middle));
}

Shot makeShot(const Level& level, const cv::Mat& page, const cv::Mat& desk, unsigned seed,
              std::mt19937& random) {
    PagePose pose = basePose(page.size(), random);
    switch (level.condition) {
        case Condition::FullView:
            pose.height = fullViewHeight(page.size());
            pose.centre = {320, 240};
            break;
        case Condition::Distance:
            pose.height = fullViewHeight(page.size()) / static_cast<float>(level.value);
            break;
        case Condition::Tilt:
            pose.tilt = static_cast<float>(random() % 2 ? level.value : -level.value);
            pose.height = fullViewHeight(page.size()) / 1.2f;
            break;
        case Condition::CloseUp: {
            // The page at `value` times its stored picture's size, the frame inside it.
            pose.height = static_cast<float>(level.value * page.rows);
            const float scale = pose.height / static_cast<float>(page.rows);
            const float roomX = std::max(0.0f, (page.cols * scale - kCameraSize.width) / 2);
            const float roomY = std::max(0.0f, (page.rows * scale - kCameraSize.height) / 2);
            std::uniform_real_distribution<float> dx(-roomX, roomX), dy(-roomY, roomY);
            pose.centre = {320 + dx(random), 240 + dy(random)};
            pose.rotation = 0;
            break;
        }
        default:
            break;
    }
    Shot shot = level.condition == Condition::Bend ? renderBent(desk, page, pose, level.value)
                                                   : render(desk, page, pose);
    if (level.condition == Condition::MotionBlur) motionBlur(shot.frame, level.value, random);
    if (level.condition == Condition::Glare) glare(shot, level.value, random);
    if (level.condition == Condition::Gradient) lightingGradient(shot.frame, level.value, random);
    if (level.condition == Condition::RollingShutter) rollingShutter(shot, level.value, random);
    if (level.condition == Condition::Blur)
        cv::GaussianBlur(shot.frame, shot.frame, {}, level.value);
    if (level.condition == Condition::Occlusion)
        occlude(shot, page.size(), pose, level.value, seed + 7000, random);
    if (level.condition == Condition::Dim)
        shot.frame.convertTo(shot.frame, -1, 0.6, 128 - 0.6 * 128 - 0.25 * 255);
    shot.frame = camera(shot.frame, random);
    return shot;
}

struct Recognised {
    int target = -1;
    Quad corners{};
    int others = 0;  // further pages reported
};

Recognised recognise(Recogniser& recogniser, const cv::Mat& frame, double& milliseconds,
                     int& frames) {
    recogniser.reset();
    const auto start = Clock::now();
    recogniser.processFrame(frame);
    milliseconds += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++frames;
    Recognised out;
    for (std::size_t t = 0; t < recogniser.results().size(); ++t) {
        const TargetResult& r = recogniser.results()[t];
        if (r.status == TargetStatus::NotFound) continue;
        if (out.target < 0) {
            out.target = static_cast<int>(t);
            out.corners = r.corners;
        } else {
            ++out.others;
        }
    }
    return out;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pair's homography from SIFT matches at full resolution, then refined by ECC on the
// pictures themselves: a slower, independent estimate to measure the recogniser against.
std::optional<cv::Matx33d> groundTruth(const cv::Mat& page, const cv::Mat& scene) {
    auto sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> kp, ks;
    cv::Mat dp, ds;
    sift->detectAndCompute(page, cv::noArray(), kp, dp);
    sift->detectAndCompute(scene, cv::noArray(), ks, ds);
    std::vector<std::vector<cv::DMatch>> knn;
    cv::BFMatcher(cv::NORM_L2).knnMatch(dp, ds, knn, 2);
    std::vector<cv::Point2f> a, b;
    for (const auto& m : knn) {
        if (m.size() == 2 && m[0].distance < 0.7f * m[1].distance) {
            a.push_back(kp[static_cast<std::size_t>(m[0].queryIdx)].pt);
            b.push_back(ks[static_cast<std::size_t>(m[0].trainIdx)].pt);
        }
    }
    if (a.size() < 10) return std::nullopt;
    cv::Mat h = cv::findHomography(a, b, cv::USAC_ACCURATE, 1.5);
    if (h.empty()) return std::nullopt;
    // ECC maps template (scene) coordinates to input (page): work with the inverse.
    cv::Mat warp;
    cv::Mat(h.inv()).convertTo(warp, CV_32F);
    try {
        cv::Mat pageF, sceneF;
        page.convertTo(pageF, CV_32F);
        scene.convertTo(sceneF, CV_32F);
        cv::Mat mask = cv::Mat::zeros(scene.size(), CV_8U);
        std::vector<cv::Point2f> outline;
        const float w = static_cast<float>(page.cols - 1), hh = static_cast<float>(page.rows - 1);
        cv::perspectiveTransform(std::vector<cv::Point2f>{{0, 0}, {w, 0}, {w, hh}, {0, hh}},
                                 outline, h);
        std::vector<cv::Point> polygon(outline.begin(), outline.end());
        cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
        cv::findTransformECC(sceneF, pageF, warp, cv::MOTION_HOMOGRAPHY,
                             {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 1e-6}, mask, 5);
    } catch (const cv::Exception&) {
        // ECC did not converge: the SIFT estimate stands.
    }
    cv::Mat refined;
    warp.convertTo(refined, CV_64F);
    return cv::Matx33d(cv::Mat(refined.inv()));
}

void printRow(const char* label, const std::string& recall, const std::string& trackable,
              const std::string& placed, const std::string& corner, const char* today,
              const char* goal) {
    std::printf("| %-24s | %9s | %9s | %8s | %9s | %-10s | %-16s |\n", label, recall.c_str(),
                trackable.c_str(), placed.c_str(), corner.c_str(), today, goal);
}

std::string pixels(double px) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", px);
    return text;
}

// A page brought close: found at a comfortable view, then the camera moves towards a point of
// the page for kApproachFrames frames, the recogniser never reset, until the page is shown at
// 4 times its stored picture's size, the frame inside it. The figures at each mark are those
// of the frame that first reaches it.
constexpr int kApproachFrames = 36;
constexpr std::array<double, 3> kApproachMarks = {2, 3, 4};  // times the stored picture's size

struct Approach {
    struct Mark {
        int found = 0, trackableFound = 0, placed = 0, placedInView = 0;
        std::vector<double> corners, inView;
    };
    std::array<Mark, kApproachMarks.size()> marks;
    int trials = 0, trackableTrials = 0, falsePages = 0, frames = 0;
    double milliseconds = 0;
};

// Worst distance, over the frame's corners, between where the truth and the found pose put the
// page point shown there. Close up, the page's own corners lie hundreds of pixels outside the
// frame, where a hundredth of a degree is pixels; what the learner sees is the part in view.
double inViewError(const cv::Matx33d& found, const cv::Matx33d& truth) {
    const float w = static_cast<float>(kCameraSize.width),
                h = static_cast<float>(kCameraSize.height);
    const std::vector<cv::Point2f> frame = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2f> onPage, placed;
    cv::perspectiveTransform(frame, onPage, truth.inv());
    cv::perspectiveTransform(onPage, placed, found);
    double worst = 0;
    for (std::size_t c = 0; c < frame.size(); ++c)
        worst = std::max(worst, static_cast<double>(cv::norm(placed[c] - frame[c])));
    return worst;
}

PagePose approachPose(cv::Size page, const PagePose& start, cv::Point2f towards, double scale) {
    const double startScale = start.height / page.height;
    const double progress = (scale - startScale) / (kApproachMarks.back() - startScale);
    std::vector<cv::Point2f> from;
    cv::perspectiveTransform(std::vector{towards}, from, poseHomography(page, start));
    const cv::Point2f to = {kCameraSize.width / 2.0f, kCameraSize.height / 2.0f};
    const cv::Point2f at = from[0] + (to - from[0]) * static_cast<float>(progress);
    // The page's centre placed so that `towards` lies at `at`.
    const double turn = start.rotation * CV_PI / 180;
    const cv::Point2d offset =
        (cv::Point2d(towards) - cv::Point2d(page.width / 2.0, page.height / 2.0)) * scale;
    PagePose pose = start;
    pose.height = static_cast<float>(scale * page.height);
    pose.centre =
        at - cv::Point2f(static_cast<float>(offset.x * std::cos(turn) - offset.y * std::sin(turn)),
                         static_cast<float>(offset.x * std::sin(turn) + offset.y * std::cos(turn)));
    return pose;
}

Approach bringClose(Recogniser& recogniser, const std::vector<Photo>& photos, const Dataset& book) {
    std::mt19937 random(2025);
    Approach out;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const cv::Mat& page = photos[p].picture;
        const bool trackable = book.targets[p].trackability >= kLowTrackability;
        for (int t = 0; t < kTrials; ++t) {
            const cv::Mat desk = drawBackground(300 + static_cast<unsigned>(random() % 50));
            const PagePose start = basePose(page.size(), random);
            // A point whose neighbourhood fills the frame at the last mark.
            const float last = static_cast<float>(kApproachMarks.back());
            const float roomX = std::max(0.0f, page.cols - kCameraSize.width / last) / 2;
            const float roomY = std::max(0.0f, page.rows - kCameraSize.height / last) / 2;
            std::uniform_real_distribution<float> dx(-roomX, roomX), dy(-roomY, roomY);
            const cv::Point2f towards(page.cols / 2.0f + dx(random), page.rows / 2.0f + dy(random));
            const double startScale = start.height / page.rows;
            ++out.trials;
            out.trackableTrials += trackable;
            recogniser.reset();
            std::size_t mark = 0;
            for (int f = 0; f <= kApproachFrames; ++f) {
                const double scale =
                    startScale *
                    std::pow(last / startScale, static_cast<double>(f) / kApproachFrames);
                const PagePose pose = approachPose(page.size(), start, towards, scale);
                const Shot shot = render(desk, page, pose);
                const cv::Mat frame = camera(shot.frame, random);
                const auto begin = Clock::now();
                recogniser.processFrame(frame);
                out.milliseconds +=
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                ++out.frames;
                const auto& results = recogniser.results();
                for (std::size_t r = 0; r < results.size(); ++r)
                    out.falsePages += r != p && results[r].status != TargetStatus::NotFound;
                if (mark == kApproachMarks.size() || scale < kApproachMarks[mark] - 1e-9) continue;
                Approach::Mark& m = out.marks[mark++];
                if (results[p].status == TargetStatus::NotFound) continue;
                ++m.found;
                m.trackableFound += trackable;
                const double error = cornerError(results[p].corners, shot.corners);
                m.corners.push_back(error);
                m.placed += error < kPlacedPx;
                const double inView =
                    inViewError(results[p].homography, poseHomography(page.size(), pose));
                m.inView.push_back(inView);
                m.placedInView += inView < kPlacedPx;
            }
        }
    }
    return out;
}

struct MeasureRun {
    Recogniser& recogniser;
    const Dataset& book;
    const std::vector<Photo>& photos;
    double& milliseconds;
    int &frames, &falsePages, &pageFrames;
    std::vector<int>& foundPerPhoto;
    std::string& goals;  // the summary lines, printed after the tables
};

// One row of the table: every photograph shown kTrials times at the level.
// The same level's shots drawn and left unseen: a run of some levels only draws the others too,
// so its figures are those of the whole run.
void skipLevel(const MeasureRun& run, const Level& level, unsigned& seed, std::mt19937& random) {
    for (std::size_t p = 0; p < run.photos.size(); ++p) {
        for (int t = 0; t < kTrials; ++t) {
            const cv::Mat desk = drawBackground(100 + seed++ % 50);
            makeShot(level, run.photos[p].picture, desk, seed, random);
        }
    }
}

void measureLevel(MeasureRun& run, const Level& level, unsigned& seed, std::mt19937& random) {
    int found = 0, placed = 0, trials = 0, trackableTrials = 0, trackableFound = 0,
        trackablePlaced = 0;
    std::vector<double> corners;
    for (std::size_t p = 0; p < run.photos.size(); ++p) {
        for (int t = 0; t < kTrials; ++t) {
            const cv::Mat desk = drawBackground(100 + seed++ % 50);
            const Shot shot = makeShot(level, run.photos[p].picture, desk, seed, random);
            const Recognised r =
                recognise(run.recogniser, shot.frame, run.milliseconds, run.frames);
            const bool trackable = run.book.targets[p].trackability >= kLowTrackability;
            ++trials;
            trackableTrials += trackable;
            ++run.pageFrames;
            run.falsePages += r.others + (r.target >= 0 && r.target != static_cast<int>(p));
            if (r.target != static_cast<int>(p)) continue;
            ++found;
            trackableFound += trackable;
            ++run.foundPerPhoto[p];
            const double error = cornerError(r.corners, shot.corners);
            corners.push_back(error);
            placed += error < kPlacedPx;
            trackablePlaced += trackable && error < kPlacedPx;
        }
    }
    printRow(level.label, percent(found, trials), percent(trackableFound, trackableTrials),
             percent(placed, trials), pixels(median(corners)), level.today, level.goal);
    if (level.condition == Condition::Dim)
        run.goals += limitLine("dim frame, median worst corner", median(corners), "px", 3);
    if (level.counted != Counted::None)
        run.goals += shareLine(
            std::string(level.label) + (level.counted == Counted::Placed ? ", placed" : ""),
            level.counted == Counted::Placed ? trackablePlaced : trackableFound, trackableTrials,
            level.goalPercent);
}

// An open book's spread: two indexed pages side by side, the camera held over it a little off
// its middle, so that one page is nearer the middle of the view. Each trial holds the spread
// for kSpreadFrames frames; the last one is judged: both pages found, and the page nearer the
// middle (as TrackedFrame tells the AR side) is the one truly nearer.
constexpr int kSpreadTrials = 40;
constexpr int kSpreadFrames = 12;

struct Spread {
    int trials = 0, both = 0, centre = 0, falsePages = 0, frames = 0;
};

Spread showSpreads(Recogniser& recogniser, const Dataset& book, std::mt19937& random) {
    Spread out;
    const std::size_t firstDrawn = book.targets.size() / 2;  // drawn pages, portrait
    for (int t = 0; t < kSpreadTrials; ++t) {
        const std::size_t left = firstDrawn + 2 * static_cast<std::size_t>(t);
        const std::array<std::size_t, 2> pages = {left, left + 1};
        std::array<cv::Mat, 2> pictures;
        for (std::size_t i = 0; i < 2; ++i) pictures[i] = decodePicture(book.targets[pages[i]]);
        const cv::Size page = pictures[0].size();
        std::uniform_real_distribution<float> off(40, 110), turn(-8, 8), jitter(-1.5f, 1.5f);
        const float side = random() % 2 ? 1.0f : -1.0f;
        const float height = 0.9f * kCameraSize.height;
        const float width = height * page.width / page.height;
        const cv::Point2f spine(320 + side * off(random), 240);
        const float rotation = turn(random);
        const cv::Mat desk = drawBackground(500 + static_cast<unsigned>(t));
        recogniser.reset();
        std::array<Quad, 2> truth{};
        for (int f = 0; f < kSpreadFrames; ++f) {
            cv::Mat frame = desk.clone();
            const cv::Point2f shake(jitter(random), jitter(random));
            for (std::size_t i = 0; i < 2; ++i) {
                PagePose pose;
                pose.height = height;
                pose.rotation = rotation;
                const float along = (i == 0 ? -0.5f : 0.5f) * width;
                const float r = rotation * static_cast<float>(CV_PI / 180);
                pose.centre = spine + shake + cv::Point2f(along * std::cos(r), along * std::sin(r));
                frame = renderPage(frame, pictures[i], poseHomography(page, pose));
                truth[i] = poseCorners(page, pose);
            }
            recogniser.processFrame(camera(frame, random));
            ++out.frames;
            const auto& results = recogniser.results();
            for (std::size_t r = 0; r < results.size(); ++r)
                out.falsePages +=
                    r != pages[0] && r != pages[1] && results[r].status != TargetStatus::NotFound;
        }
        ++out.trials;
        TrackedFrame seen;
        seen.cameraSize = {static_cast<float>(kCameraSize.width),
                           static_cast<float>(kCameraSize.height)};
        for (std::size_t i = 0; i < 2; ++i) {
            const TargetResult& r = recogniser.results()[pages[i]];
            if (r.status == TargetStatus::NotFound) continue;
            TrackedPage shown{TargetId{static_cast<std::uint32_t>(i + 1)}, r.status, {}};
            for (std::size_t c = 0; c < 4; ++c) shown.corners[c] = {r.corners[c].x, r.corners[c].y};
            seen.pages.push_back(shown);
        }
        out.both += seen.pages.size() == 2;
        // The spine is off the middle towards `side`: the page on the other side is nearer.
        const std::uint32_t nearer = side > 0 ? 1 : 2;
        const TrackedPage* central = seen.nearestCentre();
        out.centre += central && central->target.value == nearer;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    std::filesystem::path folder = kDefaultPhotos;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else
            folder = argv[i];
    }
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "no photographs in %s (scripts/install-deps installs them)\n",
                     folder.c_str());
        return 1;
    }
    const std::vector<Photo> photos = loadPhotos(folder);
    if (photos.empty() || photos.size() >= kIndexPages) {
        std::fprintf(stderr, "expected a few photographs in %s\n", folder.c_str());
        return 1;
    }
    const auto book = bookOf(photos);
    const cv::Mat boxPage = cv::imread(BRISKLET_SOURCE_DIR "/tests/fixtures/opencv-samples/box.png",
                                       cv::IMREAD_GRAYSCALE);
    const cv::Mat boxScene =
        cv::imread(BRISKLET_SOURCE_DIR "/tests/fixtures/opencv-samples/box_in_scene.png",
                   cv::IMREAD_GRAYSCALE);
    book->targets.back() = makeImageTarget("box", boxPage, 0.1f).value();  // the real pair's page
    Recogniser recogniser;
    recogniser.addDataset(book);

    std::printf(
        "%zu photographs from %s, %d pages in the index, %d trials a photograph and "
        "level, 640x480 frames with noise sigma %.0f and JPEG %d\n\n",
        photos.size(), folder.c_str(), kIndexPages, kTrials, kNoiseSigma, kJpegQuality);
    printRow("condition", "recall", "trackable", "placed", "cornerPx", "as filed", "goal");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str(),
                std::string(12, '-').c_str(), std::string(18, '-').c_str());

    std::mt19937 random(2024);
    double milliseconds = 0;
    int frames = 0, falsePages = 0, pageFrames = 0;
    unsigned seed = 0;
    std::vector<int> foundPerPhoto(photos.size());
    std::string goals;
    MeasureRun run{recogniser, *book,      photos,        milliseconds, frames,
                   falsePages, pageFrames, foundPerPhoto, goals};
    if (!only.empty()) {
        const auto pass = [&](const std::vector<Level>& list, unsigned& s, std::mt19937& r) {
            for (const Level& level : list) {
                if (std::string_view(level.label).starts_with(only))
                    measureLevel(run, level, s, r);
                else
                    skipLevel(run, level, s, r);
            }
        };
        pass(levels(), seed, random);
        std::mt19937 cameraRandom(kCameraDraws);
        unsigned cameraSeed = 0;
        pass(cameraLevels(), cameraSeed, cameraRandom);
        std::printf("\n%s", goals.c_str());
        return 0;
    }
    for (const Level& level : levels()) measureLevel(run, level, seed, random);
    std::printf("\nfound per photograph over all levels (trackability):");
    for (std::size_t p = 0; p < photos.size(); ++p)
        std::printf(" %s %d (%d)", photos[p].name.c_str(), foundPerPhoto[p],
                    book->targets[p].trackability);
    std::printf(" (of %d)\n\n", kTrials * static_cast<int>(levels().size()));

    // The real photographed pair.
    {
        const auto truth = groundTruth(boxPage, boxScene);
        const Recognised r = recognise(recogniser, boxScene, milliseconds, frames);
        const int box = static_cast<int>(book->targets.size()) - 1;
        const bool hit = truth && r.target == box;
        printRow("real pair (box)", hit ? "found" : "missed", "",
                 hit && cornerError(r.corners, projectCorners(boxPage.size(), *truth)) < kPlacedPx
                     ? "placed"
                     : "-",
                 hit ? pixels(cornerError(r.corners, projectCorners(boxPage.size(), *truth))) : "-",
                 "1.0-1.5 px", "exact");
    }

    // Frames without any page of the book: desks, and desks with a foreign page or photograph.
    int emptyFrames = 0, emptyFalse = 0;
    for (int e = 0; e < 96; ++e) {
        cv::Mat desk = drawBackground(static_cast<unsigned>(900 + e));
        if (e % 3 == 1)
            desk = renderPage(desk, drawSamplePage(static_cast<unsigned>(90000 + e)),
                              poseHomography({480, 640}, *namedPose("centre")));
        if (e % 3 == 2) {
            PagePose pose = basePose(photos[0].picture.size(), random);
            const cv::Mat flipped = [&] {
                cv::Mat f;
                cv::flip(photos[static_cast<std::size_t>(e) % photos.size()].picture, f, 1);
                return f;
            }();
            desk = render(desk, flipped, pose).frame;  // a mirrored photograph: like, not same
        }
        const Recognised r = recognise(recogniser, camera(desk, random), milliseconds, frames);
        emptyFalse += (r.target >= 0) + r.others;
        ++emptyFrames;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d in %d", emptyFalse, emptyFrames);
    printRow("frames without a page", line, "", "", "", "0", "0");
    std::snprintf(line, sizeof line, "%d in %d", falsePages, pageFrames);
    printRow("false pages, page shown", line, "", "", "", "0", "0");
    std::snprintf(line, sizeof line, "%.1f ms", milliseconds / frames);
    printRow("recognition per frame", line, "", "", "", "", "<= 20 ms");
    goals += limitLine("recognition of 200 pages, per frame", milliseconds / frames, "ms", 20);

    // A still page followed under noise: corners should neither sit off the truth on average
    // nor wander from frame to frame.
    {
        constexpr int kFollowed = 60;
        const std::size_t shown = static_cast<std::size_t>(
            std::max_element(foundPerPhoto.begin(), foundPerPhoto.end()) - foundPerPhoto.begin());
        const cv::Mat page = photos[shown].picture;
        const cv::Mat desk = drawBackground(77);
        PagePose pose = basePose(page.size(), random);
        const Shot still = render(desk, page, pose);
        std::vector<Quad> seen;
        double followMs = 0;
        int followFrames = 0;
        recogniser.reset();
        for (int f = 0; f < kFollowed; ++f) {
            const cv::Mat frame = camera(still.frame, random);
            const auto start = Clock::now();
            recogniser.processFrame(frame);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const TargetResult& r = recogniser.results()[shown];
            if (r.status == TargetStatus::Tracked) {
                followMs += ms;
                ++followFrames;
            }
            if (r.status == TargetStatus::Tracked) seen.push_back(r.corners);
        }
        double offset = 0, spread = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            cv::Point2d mean{};
            for (const Quad& q : seen) mean += cv::Point2d(q[c]);
            if (seen.empty()) break;
            mean /= static_cast<double>(seen.size());
            offset = std::max(offset, cv::norm(mean - cv::Point2d(still.corners[c])));
            double variance = 0;
            for (const Quad& q : seen) {
                const cv::Point2d d = cv::Point2d(q[c]) - mean;
                variance += d.dot(d);
            }
            spread = std::max(spread, std::sqrt(variance / static_cast<double>(seen.size())));
        }
        std::snprintf(line, sizeof line, "%d/%d", static_cast<int>(seen.size()), kFollowed);
        printRow("still page: mean offset", line, "", "", pixels(offset), "up to 2 px",
                 "<= 0.5 px");
        printRow("still page: spread", "", "", "", pixels(spread), "0.016 px", "<= 0.1 px");
        std::snprintf(line, sizeof line, "%.2f ms", followFrames ? followMs / followFrames : 0);
        printRow("following per frame", line, "", "", "", "", "<= 2 ms");
        goals += limitLine("still page, mean offset", offset, "px", 0.5);
        goals += limitLine("still page, spread", spread, "px", 0.1);
        goals +=
            limitLine("following, per frame", followFrames ? followMs / followFrames : 0, "ms", 2);
    }

    // Brought close while followed: the page at each mark of the approach.
    {
        const Approach approach = bringClose(recogniser, photos, *book);
        std::printf("\n");
        for (std::size_t m = 0; m < kApproachMarks.size(); ++m) {
            const Approach::Mark& mark = approach.marks[m];
            std::snprintf(line, sizeof line, "brought close %.0fx", kApproachMarks[m]);
            printRow(line, percent(mark.found, approach.trials),
                     percent(mark.trackableFound, approach.trackableTrials),
                     percent(mark.placed, approach.trials), pixels(median(mark.corners)), "",
                     "found up to 4x");
        }
        for (std::size_t m = 0; m < kApproachMarks.size(); ++m) {
            const Approach::Mark& mark = approach.marks[m];
            std::snprintf(line, sizeof line, "  in view at %.0fx", kApproachMarks[m]);
            printRow(line, "", "", percent(mark.placedInView, approach.trials),
                     pixels(median(mark.inView)), "", "");
        }
        std::snprintf(line, sizeof line, "%d in %d", approach.falsePages, approach.frames);
        printRow("false pages, approaching", line, "", "", "", "", "0");
        std::snprintf(line, sizeof line, "%.1f ms",
                      approach.frames ? approach.milliseconds / approach.frames : 0);
        printRow("brought close per frame", line, "", "", "", "", "");
        goals += countLine("false pages of the robustness frames",
                           emptyFalse + falsePages + approach.falsePages,
                           emptyFrames + pageFrames + approach.frames, 0);
    }

    // The camera a learner really holds, with random draws of its own.
    {
        std::printf("\n");
        std::mt19937 cameraRandom(kCameraDraws);
        unsigned cameraSeed = 0;
        double cameraMs = 0;
        int cameraFrames = 0, cameraFalse = 0, cameraPageFrames = 0;
        std::vector<int> cameraFound(photos.size());
        MeasureRun cameraRun{recogniser,       *book,        photos,
                             cameraMs,         cameraFrames, cameraFalse,
                             cameraPageFrames, cameraFound,  goals};
        for (const Level& level : cameraLevels())
            measureLevel(cameraRun, level, cameraSeed, cameraRandom);
        std::snprintf(line, sizeof line, "%d in %d", cameraFalse, cameraPageFrames);
        printRow("false pages, page shown", line, "", "", "", "", "0");
        std::snprintf(line, sizeof line, "%.1f ms", cameraFrames ? cameraMs / cameraFrames : 0);
        printRow("recognition per frame", line, "", "", "", "", "");
        goals +=
            countLine("false pages of the camera's conditions", cameraFalse, cameraPageFrames, 0);
        const Spread spread = showSpreads(recogniser, *book, cameraRandom);
        std::printf("\n");
        printRow("spread: both found", percent(spread.both, spread.trials), "", "", "", "never",
                 ">= 95 %");
        printRow("spread: centre one plays", percent(spread.centre, spread.trials), "", "", "", "",
                 "100 %");
        goals += shareLine("spread, both pages found", spread.both, spread.trials, 95);
        goals += shareLine("spread, the page nearer the centre plays", spread.centre, spread.trials,
                           100);
        goals += countLine("false pages of the spreads", spread.falsePages, spread.frames, 0);
    }
    std::printf("\n%s", goals.c_str());
    return 0;
}
