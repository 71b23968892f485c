#pragma once
// The servers whose implementation differs between the desktop and the browser, made for one
// configuration: DesktopServers.cpp or WebServers.cpp, whichever the build compiles. App adds
// them, with the servers both share, in its one place.

#include <memory>

#include "front/App.h"

namespace brisklet {

class AudioServer;
class Browser;
class FetchService;
class Storage;
class TextMeasure;
class VideoServer;

struct PlatformServers {
    std::shared_ptr<Storage> storage;
    std::shared_ptr<FetchService> fetch;
    std::shared_ptr<VideoServer> video;
    std::shared_ptr<TextMeasure> text;
    std::shared_ptr<AudioServer> audio;
    std::shared_ptr<Browser> browser;
};

PlatformServers makePlatformServers(const Config& config, App::Front front, Log& log);

}  // namespace brisklet
