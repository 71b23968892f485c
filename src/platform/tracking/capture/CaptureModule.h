#pragma once
// The capture module's face: camera devices and video files read through OpenCV's videoio,
// built as a shared module of its own (libbrisklet_capture.so) that CameraSource opens only
// when such a camera is asked for. Its cameras give 8-bit BGR frames like every source.

#include <string>

#include "platform/tracking/CameraSource.h"

namespace brisklet {

struct CaptureModule {
    CameraOpen (*openDeviceIndex)(int index);                 // a V4L2 device by number
    CameraOpen (*openDevicePath)(const std::string& device);  // a V4L2 device node
    CameraOpen (*openVideo)(const std::string& file);         // an existing video file, looped
};

using CaptureModuleEntry = const CaptureModule* (*)();
inline constexpr const char* kCaptureModuleEntry = "brisklet_capture_module";

}  // namespace brisklet
