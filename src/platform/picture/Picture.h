#pragma once
// Pictures read and written with libpng and libjpeg directly: the only formats the app accepts
// are PNG and JPEG, told by their signature, never by a file name. A header that claims more
// pixels than the limit is refused before anything is allocated, and whatever the libraries
// report (a damaged colour table, data that ends early, a corrupt stream) comes back as an
// error text: nothing here throws or ends the program.

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brisklet::picture {

struct Settings {
    std::int64_t maxPixels = 40'000'000;  // width x height above this is refused
};

enum class Format { Png, Jpeg };

struct Header {
    Format format = Format::Png;
    int width = 0;
    int height = 0;
};

struct Probe {
    std::optional<Header> header;  // none when refused
    std::string error;             // why
};

// The signature and the dimensions the header claims, checked against the limit; reads only
// the header.
Probe probe(std::span<const std::uint8_t> bytes, const Settings& settings = {});

enum class Layout {
    Bgr,   // CV_8UC3, as tracking and the camera use
    Rgba,  // CV_8UC4 in R, G, B, A byte order, as textures hold
};

struct Decoded {
    cv::Mat image;      // empty when refused
    std::string error;  // why
};

Decoded decode(std::span<const std::uint8_t> bytes, Layout layout, const Settings& settings = {});
Decoded readFile(const std::string& path, Layout layout, const Settings& settings = {});

// An 8-bit BGR or BGRA picture as a PNG file; the error text, if any.
std::optional<std::string> writePng(const std::string& path, const cv::Mat& picture);
// An 8-bit BGR or grey picture as JPEG bytes; the error text, if any.
std::optional<std::string> encodeJpeg(const cv::Mat& bgr, int quality,
                                      std::vector<std::uint8_t>& out);

}  // namespace brisklet::picture
