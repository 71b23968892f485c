// The browser opens no capture device of its own: focus is the camera stream's business.

#include "platform/tracking/CameraSetting.h"

namespace brisklet {

Result<> setDeviceAutofocus(const std::string& device) {
    return Error{"the browser build controls no capture device (" + device + ")"};
}

}  // namespace brisklet
