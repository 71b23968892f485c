#pragma once
// Pictures read and written with libpng and libjpeg directly, as PictureDecoder describes: the
// decoder the app is given (PngJpegDecoder), and the same functions for the platform's own
// readers and writers (icons, page pictures, screenshots) and the tools.

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <string>
#include <vector>

#include "platform/picture/PictureDecoder.h"

namespace brisklet {

namespace picture {

Result<Header> probe(std::span<const std::uint8_t> bytes, const Settings& settings = {});
Result<cv::Mat> decode(std::span<const std::uint8_t> bytes, Layout layout,
                       const Settings& settings = {});
Result<cv::Mat> readFile(const std::string& path, Layout layout, const Settings& settings = {});

// An 8-bit BGR or BGRA picture as a PNG file.
Result<> writePng(const std::string& path, const cv::Mat& picture);
// An 8-bit BGR or grey picture as JPEG bytes.
Result<std::vector<std::uint8_t>> encodeJpeg(const cv::Mat& bgr, int quality);

}  // namespace picture

class PngJpegDecoder final : public PictureDecoder {
public:
    explicit PngJpegDecoder(picture::Settings settings = {}) : m_settings(settings) {}
    Result<picture::Header> probe(std::span<const std::uint8_t> bytes) const override;
    Result<cv::Mat> decode(std::span<const std::uint8_t> bytes,
                           picture::Layout layout) const override;

private:
    picture::Settings m_settings;
};

}  // namespace brisklet
