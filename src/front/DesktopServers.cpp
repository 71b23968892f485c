/*
 * Makes the desktop implementation of each platform server for App, which registers them with the
 * engine. A headless front gets silent audio and a browser that only records; the other servers
 * are the same for both fronts.
 */
#include "front/PlatformServers.h"
#include "platform/audio/DesktopAudioServer.h"
#include "platform/browser/Browser.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/storage/PosixStorage.h"
#include "platform/text/PangoTextMeasure.h"
#include "platform/video/DesktopVideoServer.h"

namespace brisklet {

PlatformServers makePlatformServers(const Config& config, App::Front front, Log& log) {
    const bool headless = front == App::Front::Headless;
    // The values follow the member order of PlatformServers. In the last one, the first branch is
    // converted to the Browser pointer because pointers to two different implementations have no
    // common type.
    return {
        std::make_shared<PosixStorage>(),
        std::make_shared<CurlFetchService>(log, config.fetch),
        std::make_shared<DesktopVideoServer>(log, config.roots.assetRoot),
        std::make_shared<PangoTextMeasure>(),  // so rows fit their text
        std::make_shared<DesktopAudioServer>(
            log, openAudioOutput(headless ? AudioMode::Silent : AudioMode::Device, log)),
        // Headless runs only record the addresses, for the dump.
        headless ? std::shared_ptr<Browser>(std::make_shared<RecordingBrowser>())
                 : std::make_shared<CommandBrowser>(log, config.browserCommand),
    };
}

}  // namespace brisklet
