#include "platform/render/TextureFile.h"

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/log/Log.h"

namespace brisklet {

TexturePtr loadTexture(const std::string& path, Log& log) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        log.warning("Picture " + path + " is missing");
        return nullptr;
    }
    cv::Mat picture = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (picture.empty()) {
        log.warning("Picture " + path + " cannot be read");
        return nullptr;
    }
    cv::Mat rgba;
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, rgba, cv::COLOR_GRAY2RGBA);
            break;
        case 3:
            cv::cvtColor(picture, rgba, cv::COLOR_BGR2RGBA);
            break;
        default:
            cv::cvtColor(picture, rgba, cv::COLOR_BGRA2RGBA);
            break;
    }
    if (rgba.depth() != CV_8U) rgba.convertTo(rgba, CV_8U, 1.0 / 257);
    auto texture = std::make_shared<Texture>(rgba.cols, rgba.rows, path);
    for (int y = 0; y < rgba.rows; ++y)
        std::memcpy(texture->pixel(0, y), rgba.ptr(y), static_cast<std::size_t>(rgba.cols) * 4);
    texture->touch();
    return texture;
}

}  // namespace brisklet
