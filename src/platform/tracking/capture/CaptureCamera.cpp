// The capture module: OpenCV's videoio behind CaptureModule, so that only a process that asks
// for a camera device or a video file loads it and the many libraries it needs.

#include <cstdlib>
#include <opencv2/videoio.hpp>

#include "platform/tracking/capture/CaptureModule.h"

namespace brisklet {

namespace {

class CaptureCamera : public CameraSource {
public:
    enum class AtEnd { Stop, Rewind };

    CaptureCamera(cv::VideoCapture capture, std::string what, AtEnd atEnd)
        : m_capture(capture), m_what(std::move(what)), m_atEnd(atEnd) {}

    std::optional<cv::Mat> newestFrame() override {
        cv::Mat frame;
        try {
            if (!m_capture.read(frame) && m_atEnd == AtEnd::Rewind) {
                m_capture.set(cv::CAP_PROP_POS_FRAMES, 0);
                m_capture.read(frame);
            }
        } catch (const cv::Exception&) {
            return std::nullopt;  // a frame that does not decode is no frame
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

CameraOpen opened(cv::VideoCapture capture, std::string what, CaptureCamera::AtEnd atEnd) {
    if (!capture.isOpened()) return Error{"cannot open " + what};
    return std::make_unique<CaptureCamera>(std::move(capture), std::move(what), atEnd);
}

CameraOpen openDeviceIndex(int index) {
    try {
        return opened(cv::VideoCapture(index, cv::CAP_V4L2),
                      "camera device " + std::to_string(index), CaptureCamera::AtEnd::Stop);
    } catch (const cv::Exception& e) {
        return Error{"cannot open camera device " + std::to_string(index) + ": " + e.what()};
    }
}

CameraOpen openDevicePath(const std::string& device) {
    try {
        return opened(cv::VideoCapture(device, cv::CAP_V4L2), "camera device " + device,
                      CaptureCamera::AtEnd::Stop);
    } catch (const cv::Exception& e) {
        return Error{"cannot open camera device " + device + ": " + e.what()};
    }
}

CameraOpen openVideo(const std::string& file) {
    // A playlist is a regular file too, and may name addresses: let the demuxer read local
    // files only (unless the developer set OpenCV's capture options already).
    setenv("OPENCV_FFMPEG_CAPTURE_OPTIONS", "protocol_whitelist;file", 0);
    try {
        cv::VideoCapture capture(file, cv::CAP_FFMPEG);
        // The demuxer opens many a file that holds no video; only a decoded frame tells.
        cv::Mat first;
        if (capture.isOpened() &&
            !(capture.read(first) && capture.set(cv::CAP_PROP_POS_FRAMES, 0))) {
            return Error{"cannot open " + file + " as a video: no frame decodes"};
        }
        return opened(capture, "video " + file, CaptureCamera::AtEnd::Rewind);
    } catch (const cv::Exception& e) {
        return Error{"cannot open " + file + " as a video: " + e.what()};
    }
}

const CaptureModule kModule = {openDeviceIndex, openDevicePath, openVideo};

}  // namespace

}  // namespace brisklet

extern "C" __attribute__((visibility("default"))) const brisklet::CaptureModule*
brisklet_capture_module() {
    return &brisklet::kModule;
}
