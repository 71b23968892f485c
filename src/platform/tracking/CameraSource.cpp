#include "platform/tracking/CameraSource.h"

#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace brisklet {

namespace {

cv::Mat toBgr(const cv::Mat& picture) {
    cv::Mat bgr;
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
            break;
        case 4:
            cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
            break;
        default:
            bgr = picture;
    }
    return bgr;
}

class CaptureCamera : public CameraSource {
public:
    enum class AtEnd { Stop, Rewind };

    CaptureCamera(cv::VideoCapture capture, std::string what, AtEnd atEnd)
        : m_capture(capture), m_what(std::move(what)), m_atEnd(atEnd) {}

    std::optional<cv::Mat> newestFrame() override {
        cv::Mat frame;
        if (!m_capture.read(frame) && m_atEnd == AtEnd::Rewind) {
            m_capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            m_capture.read(frame);
        }
        if (frame.empty()) return std::nullopt;
        return toBgr(frame);
    }
    std::string describe() const override { return m_what; }

private:
    cv::VideoCapture m_capture;
    std::string m_what;
    AtEnd m_atEnd;
};

class ImageCamera : public CameraSource {
public:
    ImageCamera(cv::Mat picture, std::string what)
        : m_picture(std::move(picture)), m_what(std::move(what)) {}
    std::optional<cv::Mat> newestFrame() override { return m_picture; }
    std::string describe() const override { return m_what; }

private:
    cv::Mat m_picture;
    std::string m_what;
};

class NoCamera : public CameraSource {
public:
    std::optional<cv::Mat> newestFrame() override { return std::nullopt; }
    std::string describe() const override { return "no camera"; }
};

CameraOpen opened(cv::VideoCapture capture, std::string what, CaptureCamera::AtEnd atEnd) {
    if (!capture.isOpened()) return {nullptr, "cannot open " + what};
    return {std::make_unique<CaptureCamera>(std::move(capture), std::move(what), atEnd), {}};
}

// Only existing regular files reach the decoder by name: a string that names a stream, a
// pipeline or an address must never be opened as one.
std::string refuseNonFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return file.string() + " is not a file";
    return {};
}

}  // namespace

CameraOpen openDeviceCamera(int index) {
    if (index < 0)
        return {nullptr, "camera device number " + std::to_string(index) + " is negative"};
    return opened(cv::VideoCapture(index, cv::CAP_V4L2), "camera device " + std::to_string(index),
                  CaptureCamera::AtEnd::Stop);
}

CameraOpen openDeviceCamera(const std::filesystem::path& device) {
    std::error_code ec;
    if (!std::filesystem::is_character_file(device, ec)) {
        return {nullptr, device.string() + " is not a camera device"};
    }
    return opened(cv::VideoCapture(device.string(), cv::CAP_V4L2),
                  "camera device " + device.string(), CaptureCamera::AtEnd::Stop);
}

CameraOpen openVideoCamera(const std::filesystem::path& file) {
    if (auto refused = refuseNonFile(file); !refused.empty()) return {nullptr, refused};
    // A playlist is a regular file too, and may name addresses: let the demuxer read local
    // files only (unless the developer set OpenCV's capture options already).
    setenv("OPENCV_FFMPEG_CAPTURE_OPTIONS", "protocol_whitelist;file", 0);
    cv::VideoCapture capture(file.string(), cv::CAP_FFMPEG);
    // The demuxer opens many a file that holds no video; only a decoded frame tells.
    cv::Mat first;
    if (capture.isOpened() && !(capture.read(first) && capture.set(cv::CAP_PROP_POS_FRAMES, 0))) {
        return {nullptr, "cannot open " + file.string() + " as a video: no frame decodes"};
    }
    return opened(capture, "video " + file.string(), CaptureCamera::AtEnd::Rewind);
}

CameraOpen openImageCamera(const std::filesystem::path& file) {
    if (auto refused = refuseNonFile(file); !refused.empty()) return {nullptr, refused};
    cv::Mat picture = cv::imread(file.string(), cv::IMREAD_COLOR);
    if (picture.empty()) return {nullptr, "cannot read the picture " + file.string()};
    return {std::make_unique<ImageCamera>(std::move(picture), "image " + file.string()), {}};
}

std::unique_ptr<CameraSource> makeNoCamera() { return std::make_unique<NoCamera>(); }

SyntheticCamera::SyntheticCamera(unsigned backgroundSeed)
    : m_background(drawBackground(backgroundSeed)) {}

void SyntheticCamera::showPage(cv::Mat page, const PagePose& pose) {
    m_page = std::move(page);
    m_pose = pose;
}

void SyntheticCamera::setPose(const PagePose& pose) { m_pose = pose; }

void SyntheticCamera::hidePage() { m_page.release(); }

void SyntheticCamera::showPicture(cv::Mat picture) {
    cv::Mat frame;
    cv::resize(toBgr(picture), frame, kCameraSize, 0, 0, cv::INTER_AREA);
    m_background = frame;
    hidePage();
}

std::optional<cv::Mat> SyntheticCamera::newestFrame() {
    if (m_page.empty()) return m_background.clone();
    return renderPage(m_background, m_page, homography());
}

std::string SyntheticCamera::describe() const {
    return m_page.empty() ? "synthetic desk" : "synthetic page";
}

cv::Matx33d SyntheticCamera::homography() const {
    return m_page.empty() ? cv::Matx33d::eye() : poseHomography(m_page.size(), m_pose);
}

void copyToTexture(const cv::Mat& bgr, Texture& texture) {
    cv::Mat rgba;
    cv::cvtColor(toBgr(bgr), rgba, cv::COLOR_BGR2RGBA);
    texture.width = rgba.cols;
    texture.height = rgba.rows;
    texture.rgba.assign(rgba.datastart, rgba.dataend);
    texture.touch();
}

}  // namespace brisklet
