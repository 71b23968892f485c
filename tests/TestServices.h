#pragma once
// The services App adds that the app's components reach, for tests that build an engine
// without App: a fresh app state, the given configuration, storage on the local disk with the
// preference file under its data root, fetch, a browser that only records the addresses it is
// asked to open, and text measurement. Media and tracking services stay with the tests that need
// them, each made the way its test needs.

#include <memory>
#include <utility>

#include "app/AppState.h"
#include "app/Config.h"
#include "app/StoragePaths.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/storage/PosixStorage.h"
#include "platform/storage/PreferenceFile.h"
#include "platform/text/PangoTextMeasure.h"

namespace brisklet::test {

struct AppServices {
    AppState& state;
    Config& config;
    Storage& storage;
    PreferenceStore& preferences;
    FetchService& fetch;
    Browser& browser;
    TextMeasure& text;
};

inline AppServices addAppServices(Engine& engine, Log& log, Config config = Config::defaults()) {
    const std::string preferences = paths::preferences(config.roots.dataRoot);
    const FetchSettings fetch = config.fetch;
    AppState& state = *engine.addService(std::make_shared<AppState>());
    Config& added = *engine.addService(std::make_shared<Config>(std::move(config)));
    Storage& storage = *engine.addService<Storage>(std::make_shared<PosixStorage>());
    return {state,
            added,
            storage,
            *engine.addService<PreferenceStore>(
                std::make_shared<PreferenceFile>(storage, preferences, log)),
            *engine.addService<FetchService>(std::make_shared<CurlFetchService>(log, fetch)),
            *engine.addService<Browser>(std::make_shared<RecordingBrowser>()),
            *engine.addService<TextMeasure>(std::make_shared<PangoTextMeasure>())};
}

}  // namespace brisklet::test
