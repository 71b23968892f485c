#pragma once
// The services App adds that the app's components reach, for tests that build an engine
// without App: a fresh app state, the given configuration, the preference store under its data
// root, fetch, a browser that only records the addresses it is asked to open, and text
// measurement. Media and tracking services stay with the tests that need them, each made the
// way its test needs.

#include <memory>
#include <utility>

#include "app/AppState.h"
#include "app/Config.h"
#include "app/StoragePaths.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/Fetch.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/text/PangoTextMeasure.h"

namespace brisklet::test {

struct AppServices {
    AppState& state;
    Config& config;
    PreferenceStore& preferences;
    FetchService& fetch;
    Browser& browser;
    TextMeasure& text;
};

inline AppServices addAppServices(Engine& engine, Log& log, Config config = Config::defaults()) {
    const std::string preferences = paths::preferences(config.roots.dataRoot);
    const FetchSettings fetch = config.fetch;
    return {*engine.addService(std::make_shared<AppState>()),
            *engine.addService(std::make_shared<Config>(std::move(config))),
            *engine.addService(std::make_shared<PreferenceStore>(preferences, log)),
            *engine.addService(std::make_shared<FetchService>(log, fetch)),
            *engine.addService(std::make_shared<Browser>(log, "true", BrowserMode::RecordOnly)),
            *engine.addService<TextMeasure>(std::make_shared<PangoTextMeasure>())};
}

}  // namespace brisklet::test
