#include "platform/video/VideoServer.h"

namespace brisklet {

std::string_view videoStateName(VideoState s) {
    switch (s) {
        case VideoState::NotReady:
            return "notReady";
        case VideoState::Ready:
            return "ready";
        case VideoState::End:
            return "end";
        case VideoState::Playing:
            return "playing";
        case VideoState::Paused:
            return "paused";
        case VideoState::Stopped:
            return "stopped";
        case VideoState::Error:
            return "error";
    }
    return "notReady";
}

}  // namespace brisklet
