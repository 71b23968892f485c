#include "front/CommandLine.h"

#include <CLI/CLI.hpp>
#include <map>
#include <sstream>

namespace brisklet {

std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, std::string& message,
                                              int& exitCode) {
    CLI::App cli{"Brisklet AR: the augmented-reality companion to the printed course book"};
    LaunchOptions options;
    options.config = Config::defaults();
    std::string configFile;
    std::map<std::string, std::string> given;
    cli.add_option("--config", configFile, "JSON configuration file")->check(CLI::ExistingFile);
    for (auto& s : configSettings()) cli.add_option(s.flag, given[s.name], s.help);
    for (auto& r : configRootSettings())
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
    for (auto& s : configSettings())
        if (!given[s.name].empty()) options.config.*s.text = given[s.name];
    for (auto& r : configRootSettings())
        if (!given[r.name].empty()) options.config.roots.*r.root = rootFromUser(given[r.name]);
    if (options.headless && options.script.empty()) {
        message = "--headless needs --script FILE";
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}

}  // namespace brisklet
