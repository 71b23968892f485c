#pragma once
// The whole app, in process and headless, for the shell's scene and end-to-end tests: storage
// roots in a temporary folder, every scene registered, scripts run through the script runner
// with the dump at hand.
//
// Network pacing: the fixed clock does not wait for a loopback server, so after drawing, each
// frame in which a request is out waits (bounded) until it has finished. A request therefore
// completes in the frame that sent it and its routine goes on in the next, whatever the
// machine's speed, and frame counts stay reproducible.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/AppState.h"
#include "front/App.h"
#include "front/Dump.h"
#include "front/Script.h"
#include "platform/browser/Browser.h"
#include "platform/fetch/Fetch.h"
#include "scenes/Scenes.h"

namespace brisklet::test {

namespace fs = std::filesystem;

inline fs::path freshFolder(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path path =
        fs::temp_directory_path() / ("brisklet-" + tag + "-" + std::to_string(::getpid()) + "-" +
                                     info->test_suite_name() + "-" + info->name());
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ShellApp {
public:
    // `tweak` adjusts the configuration (servers, product name) before the app is made.
    template <class Tweak>
    ShellApp(const fs::path& folder, Tweak tweak) {
        Config config = Config::defaults();
        config.roots = {(folder / "data").string(), (folder / "assets").string(),
                        (folder / "app").string()};
        config.platformServer = "http://127.0.0.1:9";  // nothing listens there
        tweak(config);
        m_app = std::make_unique<App>(std::move(config), App::Front::Headless, m_log);
        registerScenes(engine());
    }
    explicit ShellApp(const fs::path& folder) : ShellApp(folder, [](Config&) {}) {}

    Engine& engine() { return m_app->engine(); }
    Log& log() { return m_log; }
    AppState& state() { return engine().require<AppState>(); }
    const std::vector<std::string>& opened() { return engine().require<Browser>().opened(); }

    void start(const std::string& scene = "preview2_title") { engine().startWithScene(scene); }

    // Runs the script's steps; on failure the test fails naming the step.
    bool run(const std::string& script) {
        std::istringstream in(script);
        ScriptRunner runner(engine());
        if (runner.run(in, "script") == 0) return true;
        ADD_FAILURE() << runner.error();
        return false;
    }
    nlohmann::json dump() { return dumpState(engine()); }
    // The dumped object at `path`, or null.
    nlohmann::json object(const std::string& path) {
        const nlohmann::json state = dump();
        for (auto& o : state["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }
    bool shown(const std::string& path) {
        ScreenObject* o = engine().find(path);
        return o && o->shownInHierarchy();
    }

private:
    Log m_log{Log::Echo::Silent};
    std::unique_ptr<App> m_app;
};

}  // namespace brisklet::test
