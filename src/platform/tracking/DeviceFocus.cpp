// Focus control of a capture device through V4L2 (the desktop's; WebDeviceFocus.cpp is the
// browser's).

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tracking/CameraSetting.h"

namespace brisklet {

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Result<> setDeviceAutofocus(const std::string& device) {
    // Controls may be set through a second descriptor while the capture streams on its own.
    FileDescriptor file{::open(device.c_str(), O_RDWR | O_NONBLOCK)};
    if (file.fd < 0) return Error{"cannot open " + device + ": " + std::strerror(errno)};
    v4l2_queryctrl query{};
    query.id = V4L2_CID_FOCUS_AUTO;
    if (::ioctl(file.fd, VIDIOC_QUERYCTRL, &query) < 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return Error{device + " has no autofocus"};
    v4l2_control control{V4L2_CID_FOCUS_AUTO, 1};
    if (::ioctl(file.fd, VIDIOC_S_CTRL, &control) < 0)
        return Error{"cannot turn on the autofocus of " + device + ": " + std::strerror(errno)};
    return {};
}

}  // namespace brisklet
