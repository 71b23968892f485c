#pragma once
// The desktop's cameras: what a CameraChoice opens, and focus control of a capture device.

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/TrackingServer.h"

namespace brisklet {

struct ConfiguredCamera {
    std::unique_ptr<CameraSource> source;  // never none
    std::optional<std::string> device;     // the capture device node, for focus control
};

// The camera the choice names, or why it cannot be opened.
Result<ConfiguredCamera> openCamera(const CameraChoice& choice);

// Turns on the device's continuous autofocus, when it has one.
Result<> setDeviceAutofocus(const std::string& device);

}  // namespace brisklet
