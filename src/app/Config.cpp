#include "app/Config.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifndef BRISKLET_DEFAULT_ASSETS
#define BRISKLET_DEFAULT_ASSETS "assets"
#endif

namespace brisklet {

namespace {

constexpr const char* kDemoServer = "http://127.0.0.1:8765";  // brisklet-demo-server's default port

// The configuration values by their JSON and flag names.
struct Setting {
    const char* name;
    const char* flag;
    std::string Config::*text;
    const char* help;
};

const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = {
        {"platformServer", "--platform-server", &Config::platformServer,
         "learning platform base address"},
        {"globalServer", "--global-server", &Config::globalServer,
         "global content server base address"},
        {"chinaServer", "--china-server", &Config::chinaServer,
         "China content server base address"},
        {"learningSite", "--learning-site", &Config::learningSite, "learning site address"},
        {"homePage", "--home-page", &Config::homePage, "home page address"},
        {"productName", "--product-name", &Config::productName,
         "product name (\"Brisklet AR Debug\" shows the debug panel)"},
        {"browserCommand", "--browser-command", &Config::browserCommand,
         "command that opens an address"},
        {"camera", "--camera", &Config::camera,
         "camera: synthetic, none, a device, an image or a video file"},
        {"demoAccount", "--demo-account", &Config::demoAccount,
         "demo account to show on the title screen"},
    };
    return all;
}

struct RootSetting {
    const char* name;
    const char* flag;
    std::string StorageRoots::*root;
};

const std::vector<RootSetting>& rootSettings() {
    static const std::vector<RootSetting> all = {
        {"dataRoot", "--data-root", &StorageRoots::dataRoot},
        {"assetRoot", "--asset-root", &StorageRoots::assetRoot},
        {"appDataRoot", "--app-data-root", &StorageRoots::appDataRoot},
    };
    return all;
}

}  // namespace

Config Config::defaults() {
    Config c;
    c.platformServer = kDemoServer;
    c.globalServer = std::string(kDemoServer) + "/arapp/";
    c.chinaServer = std::string(kDemoServer) + "/Velderpak/";
    c.learningSite = std::string(kDemoServer) + "/Quillmere/index.html";
    c.homePage = std::string(kDemoServer) + "/";
    c.roots = defaultStorageRoots(rootFromUser(BRISKLET_DEFAULT_ASSETS));
    return c;
}

std::optional<std::string> Config::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read configuration file " + path;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return "configuration file " + path + " is not a JSON object";
    for (auto& [key, value] : j.items()) {
        if (!value.is_string())
            return "configuration value '" + key + "' in " + path + " is not a text";
        bool known = false;
        for (auto& s : settings())
            if (key == s.name) this->*s.text = value.get<std::string>(), known = true;
        for (auto& r : rootSettings())
            if (key == r.name) roots.*r.root = rootFromUser(value.get<std::string>()), known = true;
        if (!known) return "unknown configuration value '" + key + "' in " + path;
    }
    return std::nullopt;
}

std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, std::string& message,
                                              int& exitCode) {
    CLI::App cli{"Brisklet AR: the augmented-reality companion to the printed course book"};
    LaunchOptions options;
    options.config = Config::defaults();
    std::string configFile;
    std::map<std::string, std::string> given;
    cli.add_option("--config", configFile, "JSON configuration file")->check(CLI::ExistingFile);
    for (auto& s : settings()) cli.add_option(s.flag, given[s.name], s.help);
    for (auto& r : rootSettings())
        cli.add_option(r.flag, given[r.name], std::string("folder: ") + r.name);
    cli.add_flag("--headless", options.headless,
                 "run a script without a window, on the fixed clock");
    cli.add_option("--script", options.script, "headless script to run")->check(CLI::ExistingFile);
    cli.add_option("--start-scene", options.startScene, "scene to start in");
    cli.add_option("--window-scale", options.windowScalePercent,
                   "window size in percent of the phone screen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        exitCode = cli.exit(e, out, err);
        message = out.str() + err.str();
        return std::nullopt;
    }
    if (!configFile.empty()) {
        if (auto error = options.config.loadFile(configFile)) {
            message = *error;
            exitCode = 2;
            return std::nullopt;
        }
    }
    for (auto& s : settings())
        if (!given[s.name].empty()) options.config.*s.text = given[s.name];
    for (auto& r : rootSettings())
        if (!given[r.name].empty()) options.config.roots.*r.root = rootFromUser(given[r.name]);
    if (options.headless && options.script.empty()) {
        message = "--headless needs --script FILE";
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}

}  // namespace brisklet
