#pragma once
// The picture decoder: PNG and JPEG pictures, told by their signature, never by a file name.
// A header that claims more pixels than the limit is refused before anything is allocated, and
// whatever a decoder reports (a damaged colour table, data that ends early, a corrupt stream)
// comes back as an error: nothing throws or ends the program.

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"

namespace brisklet {

namespace picture {

struct Settings {
    std::int64_t maxPixels = kMaxTexels;  // width x height above this is refused
};

enum class Format { Png, Jpeg };

struct Header {
    Format format = Format::Png;
    int width = 0;
    int height = 0;
};

enum class Layout {
    Bgr,   // CV_8UC3, as tracking and the camera use
    Rgba,  // CV_8UC4 in R, G, B, A byte order, as textures hold
};

}  // namespace picture

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // The signature and the dimensions the header claims, checked against the limit; reads
    // only the header.
    virtual Result<picture::Header> probe(std::span<const std::uint8_t> bytes) const = 0;
    virtual Result<cv::Mat> decode(std::span<const std::uint8_t> bytes,
                                   picture::Layout layout) const = 0;
};

}  // namespace brisklet
