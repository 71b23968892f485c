#include "front/PlatformServers.h"
#include "platform/audio/DesktopAudioServer.h"
#include "platform/audio/WebSoundDecoder.h"
#include "platform/browser/WebBrowser.h"
#include "platform/fetch/WebFetchService.h"
#include "platform/storage/WebStorage.h"
#include "platform/text/WebTextMeasure.h"
#include "platform/video/WebVideoServer.h"

namespace brisklet {

PlatformServers makePlatformServers(const Config& config, App::Front front, Log& log) {
    const bool headless = front == App::Front::Headless;
    return {
        std::make_shared<WebStorage>(log),
        std::make_shared<WebFetchService>(log, config.fetch),
        std::make_shared<WebVideoServer>(log, config.roots.assetRoot),
        std::make_shared<WebTextMeasure>(),
        // Sound through Web Audio (SDL's output in the browser), decoded by the browser.
        std::make_shared<DesktopAudioServer>(
            log, openAudioOutput(headless ? AudioMode::Silent : AudioMode::Device, log),
            std::make_unique<WebSoundDecoder>()),
        // A script's run only records the addresses, for the dump.
        headless ? std::shared_ptr<Browser>(std::make_shared<RecordingBrowser>())
                 : std::make_shared<NewTabBrowser>(),
    };
}

}  // namespace brisklet
