#pragma once
// The camera the configuration asks for, and focus control of a capture device.

#include <memory>
#include <optional>
#include <string>

#include "platform/tracking/CameraSource.h"

namespace brisklet {

struct ConfiguredCamera {
    std::unique_ptr<CameraSource> source;  // never none: a camera that failed shows nothing
    std::optional<std::string> device;     // the capture device node, for focus control
    std::string error;                     // why the asked-for camera could not be opened
};

// "synthetic" (the desk, no page), "none", a device index ("0") or node ("/dev/video0"), an
// image file (.png, .jpg, .jpeg, .bmp) or any other file as a video.
ConfiguredCamera openConfiguredCamera(const std::string& setting);
ConfiguredCamera chosenCamera(std::unique_ptr<CameraSource> source);  // a source that opened

// Turns on the device's continuous autofocus, when it has one; the error says why not.
bool setDeviceAutofocus(const std::string& device, std::string& error);

}  // namespace brisklet
