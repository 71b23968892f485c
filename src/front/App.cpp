#include "front/App.h"

#include "app/AppState.h"
#include "app/StoragePaths.h"
#include "platform/audio/AudioSource.h"
#include "platform/browser/Browser.h"
#include "platform/fetch/Fetch.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/text/PangoTextMeasure.h"
#include "platform/tracking/TrackingService.h"
#include "platform/video/VideoPlayer.h"

namespace brisklet {

App::App(Config config, Front front, Log& log)
    : m_log(log),
      m_front(front),
      m_engine(std::make_unique<Engine>(
          log, front == Front::Headless ? ClockMode::FixedStep : ClockMode::RealTime)) {
    Engine& e = *m_engine;
    if (auto status = createStorageRoots(config.roots); !status.ok())
        log.error("Storage folders: " + status.message());
    e.setProductName(config.productName);
    // Headless runs are on the fixed clock: let each frame's requests finish before the next.
    if (front == Front::Headless) e.setSettleBudget(std::chrono::milliseconds(250));
    e.addService(std::make_shared<AppState>());
    e.addService(std::make_shared<PreferenceStore>(paths::preferences(config.roots.dataRoot), log));
    e.addService(std::make_shared<FetchService>(log, config.fetch));
    e.addService(std::make_shared<VideoService>(log, config.roots.assetRoot));
    e.addService<TextMeasure>(std::make_shared<PangoTextMeasure>());  // so rows fit their text
    e.addService(std::make_shared<AudioService>(
        openAudioOutput(front == Front::Headless ? AudioMode::Silent : AudioMode::Device, log)));
    // Headless runs only record the addresses, for the dump.
    e.addService(std::make_shared<Browser>(
        log, config.browserCommand,
        front == Front::Headless ? BrowserMode::RecordOnly : BrowserMode::Launch));
    e.addService(std::make_shared<TrackingService>(e, log, openConfiguredCamera(config.camera)));
    e.addService(std::make_shared<Config>(std::move(config)));
}

App::~App() = default;

const Config& App::config() const { return m_engine->require<Config>(); }

}  // namespace brisklet
