#pragma once
// Where the desktop's camera frames come from. The tracking server asks its source for the
// newest frame once per pump while it tracks; a source with no picture (no camera, a device that
// failed) gives none. All sources give 8-bit BGR frames.

#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/base/Texture.h"
#include "platform/tracking/Synthetic.h"

namespace brisklet {

class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual std::optional<cv::Mat> newestFrame() = 0;  // the picture of now, or none
    virtual std::string describe() const = 0;          // for the developer log and dumps
};

using CameraOpen = Result<std::unique_ptr<CameraSource>>;  // a camera, or why it cannot be opened

// Devices and video files are read by the capture module (capture/CaptureModule.h), loaded on
// the first such call; without it they fail with the loader's reason.
CameraOpen openDeviceCamera(int index);  // capture device by number
CameraOpen openDeviceCamera(
    const std::filesystem::path& device);                       // capture device node, /dev/video*
CameraOpen openVideoCamera(const std::filesystem::path& file);  // a video file, looped
CameraOpen openImageCamera(const std::filesystem::path& file);  // one PNG or JPEG, every frame
std::unique_ptr<CameraSource> makeNoCamera();                   // never a picture

// Shows one page picture in a pose over a desk, at 640x480; or only the desk when no page is
// set. Tests move the page between frames with setPose. A frame is drawn once per change of what
// it shows; until the next change every frame is that picture, shared, as a still camera's are.
class SyntheticCamera : public CameraSource {
public:
    explicit SyntheticCamera(unsigned backgroundSeed = 1);

    void showPage(cv::Mat page, const PagePose& pose);  // page picture (BGR or grey) to show
    void setPose(const PagePose& pose);                 // move the shown page
    void hidePage();                                    // only the desk from now on
    void showPicture(cv::Mat picture);                  // any picture in place of the desk

    std::optional<cv::Mat> newestFrame() override;
    std::string describe() const override;
    cv::Matx33d homography() const;  // page to frame of the shown page (identity if none)

private:
    const cv::Mat& background();

    unsigned m_backgroundSeed;
    cv::Mat m_background;
    cv::Mat m_page;
    PagePose m_pose;
    cv::Mat m_frame;  // what it shows now; empty after a change
};

void copyToTexture(const cv::Mat& bgr, Texture& texture);  // frame pixels into an RGBA texture
cv::Mat fromTexture(const Texture& texture);               // an RGBA texture as a BGR picture

// A grey, BGR or BGRA picture as BGR (BGR as it is, shared).
inline cv::Mat toBgr(const cv::Mat& picture) {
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

}  // namespace brisklet
