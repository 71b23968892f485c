#pragma once
// What the tracking benchmarks show the recogniser: the photographs used as pages, the book of
// 200 pages they are indexed in, the camera that spoils every frame (sensor noise, then JPEG)
// and the comfortable view that each condition starts from. Everything is drawn from fixed
// seeds, so two runs see the same frames.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/tracking/Recogniser.h"
#include "platform/tracking/SharedLayout.h"

namespace brisklet::bench {

using Clock = std::chrono::steady_clock;

inline constexpr int kIndexPages = 200;
inline constexpr double kNoiseSigma = 4;  // grey levels
inline constexpr int kJpegQuality = 75;
inline const char* const kDefaultPhotos = "/usr/share/backgrounds/mate/nature";

struct Photo {
    std::string name;
    cv::Mat picture;  // as stored: scaled by pagePicture
};

inline std::vector<std::filesystem::path> picturesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<Photo> loadPhotos(const std::filesystem::path& folder) {
    std::vector<Photo> photos;
    for (const auto& file : picturesIn(folder)) {
        const cv::Mat picture = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (!picture.empty()) photos.push_back({file.stem().string(), pagePicture(picture)});
    }
    return photos;
}

// The camera: sensor noise, then JPEG, as a phone's frames arrive.
inline cv::Mat camera(const cv::Mat& bgr, std::mt19937& random) {
    cv::theRNG().state = random();  // cv::randn draws from OpenCV's own generator
    cv::Mat noise(bgr.size(), CV_16SC3);
    cv::randn(noise, 0, kNoiseSigma);
    cv::Mat noisy;
    bgr.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(noisy, CV_8UC3);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", noisy, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

struct Shot {
    cv::Mat frame;
    Quad corners;
};

// Height of the page when it just fills the frame (a little margin around it).
inline float fullViewHeight(cv::Size page) {
    const float byWidth = 0.95f * kCameraSize.width * page.height / page.width;
    return std::min(0.95f * kCameraSize.height, byWidth);
}

// A comfortable view that each condition then spoils: the page at two thirds of the full
// view, turned a little, off centre a little.
inline PagePose basePose(cv::Size page, std::mt19937& random) {
    std::uniform_real_distribution<float> shift(-30, 30), turn(-15, 15);
    PagePose pose;
    pose.height = fullViewHeight(page) / 1.5f;
    pose.centre = {320 + shift(random), 240 + shift(random)};
    pose.rotation = turn(random);
    return pose;
}

inline Shot render(const cv::Mat& desk, const cv::Mat& page, const PagePose& pose) {
    return {renderPage(desk, page, poseHomography(page.size(), pose)),
            poseCorners(page.size(), pose)};
}

// 200 pages: the photographs first, then drawn pages; what they share marked as brisklet-pack
// marks it.
inline std::shared_ptr<Dataset> bookOf(const std::vector<Photo>& photos, int pages = kIndexPages) {
    auto book = std::make_shared<Dataset>();
    book->name = "robustness";
    for (const Photo& p : photos)
        book->targets.push_back(makeImageTarget(p.name, p.picture, 0.2f).value());
    for (int i = static_cast<int>(photos.size()); i < pages; ++i)
        book->targets.push_back(
            makeImageTarget("D" + std::to_string(i), drawSamplePage(static_cast<unsigned>(i)), 0.2f)
                .value());
    markSharedLayout(*book);
    return book;
}

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline std::string percent(int part, int whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", whole ? 100.0 * part / whole : 0.0);
    return text;
}

// The summary line of scripts/run-bench for a share that must reach a goal (BenchReport.h's
// form, for a figure that must be at least the goal).
inline std::string shareLine(const std::string& name, int part, int whole, double goalPercent) {
    const double figure = whole ? 100.0 * part / whole : 0.0;
    char line[256];
    std::snprintf(line, sizeof line, "BENCH %s | %.1f %% (%d of %d) | >= %.0f %% | %s\n",
                  name.c_str(), figure, part, whole, goalPercent,
                  figure >= goalPercent ? "met" : "not met");
    return line;
}

// BenchReport.h's line for a figure that must stay at most the goal, as text.
inline std::string limitLine(const std::string& name, double figure, const std::string& unit,
                             double goal) {
    char line[256];
    std::snprintf(line, sizeof line, "BENCH %s | %.2f %s | <= %.2f %s | %s\n", name.c_str(), figure,
                  unit.c_str(), goal, unit.c_str(), figure <= goal ? "met" : "not met");
    return line;
}

// The same for a count that must stay at most the goal (false pages).
inline std::string countLine(const std::string& name, int count, int frames, int goal) {
    char line[256];
    std::snprintf(line, sizeof line, "BENCH %s | %d in %d frames | <= %d | %s\n", name.c_str(),
                  count, frames, goal, count <= goal ? "met" : "not met");
    return line;
}

}  // namespace brisklet::bench
