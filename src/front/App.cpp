#include "front/App.h"

#include "app/AppState.h"
#include "app/StoragePaths.h"
#include "platform/audio/DesktopAudioServer.h"
#include "platform/browser/Browser.h"
#include "platform/fetch/Fetch.h"
#include "platform/nodes/ImageTracker.h"
#include "platform/nodes/MediaNodes.h"
#include "platform/render/Fonts.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tracking/DesktopTrackingServer.h"
#include "platform/video/DesktopVideoServer.h"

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
    addVideoServer(e, std::make_shared<DesktopVideoServer>(log, config.roots.assetRoot));
    e.addService(std::make_shared<FontLibrary>(log));  // measures text, so rows fit theirs
    addAudioServer(
        e, std::make_shared<DesktopAudioServer>(
               log, openAudioOutput(
                        front == Front::Headless ? AudioMode::Silent : AudioMode::Device, log)));
    // Headless runs only record the addresses, for the dump.
    e.addService(std::make_shared<Browser>(
        log, config.browserCommand,
        front == Front::Headless ? BrowserMode::RecordOnly : BrowserMode::Launch));
    TrackingServer& tracking =
        *e.addService<TrackingServer>(std::make_shared<DesktopTrackingServer>(log));
    if (Result<> camera = tracking.setCamera(cameraChoice(config.camera)); !camera)
        log.error("Camera: " + camera.error());
    // Pumped right after the server: the targets take each frame's statuses in the same phase.
    e.addService(std::make_shared<ImageTracker>(e, tracking));
    e.addService(std::make_shared<Config>(std::move(config)));
}

App::~App() = default;

const Config& App::config() const { return m_engine->require<Config>(); }

}  // namespace brisklet
