#pragma once
// Shared test material: small datasets of drawn pages, made once per test executable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "platform/tracking/Dataset.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet::testing {

inline constexpr int kSamplePages = 4;

// Pages P0..P3 drawn from seeds 0..3, at their scaled page size.
inline const std::shared_ptr<const Dataset>& sampleDataset() {
    static const std::shared_ptr<const Dataset> dataset = [] {
        auto d = std::make_shared<Dataset>();
        d->name = "sample";
        for (int i = 0; i < kSamplePages; ++i) {
            std::string name = "P";  // appended, not "P" + ...: GCC 12 warns on that falsely
            name += std::to_string(i);
            d->targets.push_back(
                makeImageTarget(name, drawSamplePage(static_cast<unsigned>(i)), 0.21f).value());
        }
        return d;
    }();
    return dataset;
}

// A frame as a phone's camera gives it: sensor noise, then JPEG.
inline cv::Mat phoneFrame(const cv::Mat& bgr, cv::RNG& rng) {
    cv::Mat frame, noise(bgr.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    bgr.convertTo(frame, CV_16SC3);
    frame += noise;
    frame.convertTo(frame, CV_8UC3);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", frame, jpeg, {cv::IMWRITE_JPEG_QUALITY, 75});
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

// How far the outlines followed on a still page sit from the truth on average, and how much
// they wander about that average: the worst corner of each, in pixels.
struct Steadiness {
    double offset = 0;
    double spread = 0;
};
inline Steadiness steadiness(const std::vector<Quad>& followed, const Quad& truth) {
    Steadiness out;
    if (followed.empty()) return out;
    for (std::size_t c = 0; c < truth.size(); ++c) {
        cv::Point2d mean{};
        for (const Quad& q : followed) mean += cv::Point2d(q[c]);
        mean /= static_cast<double>(followed.size());
        double variance = 0;
        for (const Quad& q : followed) {
            const cv::Point2d d = cv::Point2d(q[c]) - mean;
            variance += d.dot(d);
        }
        out.offset = std::max(out.offset, cv::norm(mean - cv::Point2d(truth[c])));
        out.spread =
            std::max(out.spread, std::sqrt(variance / static_cast<double>(followed.size())));
    }
    return out;
}

// A fresh empty folder under the build tree, named after the running test.
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto folder =
        std::filesystem::path(BRISKLET_BINARY_DIR) / "test-output" / "tracking" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A fresh folder named after the running test (with a prefix) that holds the sample dataset,
// saved as sample.xml and sample.dat.
inline std::filesystem::path sampleFolder(const std::string& prefix) {
    const auto folder =
        freshFolder(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    EXPECT_TRUE(saveDataset(*sampleDataset(), folder));
    return folder;
}

}  // namespace brisklet::testing
