#pragma once
// Shared pieces of the shell's tests: an engine on the fixed clock with the app's services
// (configuration with temporary storage roots, fetch, a browser that only records),
// and helpers to run frames until something holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestServices.h"
#include "app/AppState.h"
#include "app/Config.h"
#include "app/SceneNames.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/fetch/Fetch.h"

namespace brisklet::test {

// A folder of its own per test, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("brisklet-shell-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "data");
        std::filesystem::create_directories(path / "assets");
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

struct ShellFixture : ::testing::Test {
    TempFolder folder;
    Log log{Log::Echo::Silent};
    Engine engine{log};
    Config* config = nullptr;
    Storage* storage = nullptr;
    FetchService* fetch = nullptr;
    Browser* browser = nullptr;

    explicit ShellFixture(FetchSettings fetchSettings = {}) {
        Config c = Config::defaults();
        c.fetch = std::move(fetchSettings);
        c.roots = {(folder.path / "data").string(), (folder.path / "assets").string(),
                   (folder.path / "app").string()};
        c.platformServer = "http://127.0.0.1:9";  // nothing listens; tests point it elsewhere
        c.learningSite = "https://learning.example/site";
        c.homePage = "https://maker.example/";
        AppServices services = addAppServices(engine, log, std::move(c));
        config = &services.config;
        storage = &services.storage;
        fetch = &services.fetch;
        browser = &services.browser;
        // Scenes the shell loads; each one just leaves a marker object.
        for (std::string_view name :
             {scenes::kTitle, scenes::kTopMenu, scenes::kMenuV1a, scenes::kMenuV1b,
              scenes::kMenuV1c, scenes::kMenuLesson, scenes::kCameraHint})
            registerEmpty(std::string(name));
    }

    AppState& state() { return engine.require<AppState>(); }

    void registerEmpty(const std::string& name) {
        engine.registerScene(name, [](Engine& e, const std::string& scene) {
            e.addRoot(ScreenObject::create("In " + scene));
        });
    }

    // Registers "test" with the builder and starts in it.
    void start(Engine::SceneBuilder builder) {
        engine.registerScene("test", std::move(builder));
        engine.startWithScene("test");
    }

    // Runs one frame, then leaves a loopback server a moment to answer a running request.
    void frame() {
        engine.runFrame();
        if (fetch->activeCount() > 0) fetch->settle(std::chrono::milliseconds(20));
    }
    // Runs frames until `done` holds (at most `limit` frames); whether it held.
    bool runUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }
    // Runs frames while `held` holds; the running time at which it stopped holding.
    double timeWhile(const std::function<bool()>& held, int limit = 600) {
        runUntil([&] { return !held(); }, limit);
        return engine.time();
    }

    bool logHolds(std::string_view fragment) const { return log.contains(fragment); }
};

inline bool shown(ScreenObject* o) { return o && o->shown(); }

}  // namespace brisklet::test
