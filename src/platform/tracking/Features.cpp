#include "platform/tracking/Features.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <opencv2/imgproc.hpp>

namespace brisklet {

namespace {

// Scale is covered on the page's side: a page picture (at most kPageLongSide, about as large
// as a page ever appears in a 640x480 frame) gets ten levels, down to a fifth of its size.
// Frames then need only a few levels (up to 1.44 times the picture's size), which leaves more
// of their features at the finest level, where a page seen far away is. Pictures are never
// scaled up: that only blurs the levels that matter.
constexpr int kPageFeatures = 500;
constexpr int kPageLevels = 10;
constexpr int kFrameLevels = 3;
constexpr float kScaleFactor = 1.2f;

Features detect(cv::ORB& orb, const cv::Mat& grey) {
    Features features;
    orb.detectAndCompute(grey, cv::noArray(), features.keypoints, features.descriptors);
    if (features.descriptors.empty()) features.descriptors.create(0, kDescriptorBytes, CV_8U);
    return features;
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

PageFeatures extractPageFeatures(const cv::Mat& page) {
    const cv::Mat grey = toGrey(page);
    auto orb = cv::ORB::create(kPageFeatures, kScaleFactor, kPageLevels);
    return {grey.size(), detect(*orb, grey)};
}

FrameFeatureExtractor::FrameFeatureExtractor(int maxFeatures)
    : m_orb(cv::ORB::create(maxFeatures, kScaleFactor, kFrameLevels)) {}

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

Features FrameFeatureExtractor::extract(const cv::Mat& grey) const { return detect(*m_orb, grey); }

}  // namespace brisklet
