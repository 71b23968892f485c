#pragma once
// The brisklet executable's command line: a configuration file, then flags for each
// configuration value (flags win), how to run (window or headless script, first scene) and
// where the developer log goes. `--help` shows every flag with its default, `--version` the
// version; a usage error exits with 2.

#include <optional>
#include <string>

#include "app/Config.h"
#include "platform/log/Log.h"

namespace brisklet {

// How the executable was asked to run.
struct LaunchOptions {
    Config config;
    bool headless = false;
    std::string script;  // headless: the script to run
    std::string startScene = "preview2_title";
    int windowScalePercent = 0;                     // 0: fit the desktop
    LogLevel terminalLogLevel = LogLevel::Warning;  // lines below stay off the terminal
    std::string logFile;                            // every line of the log; empty: none
    std::string frameTrace;  // a line per drawn frame (platform/render/FrameTrace.h); empty: none
};

// Parses the command line; on failure, --help or --version returns nothing and fills
// `message` (and `exitCode`: 0 for help and version, 2 for a usage error).
std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, std::string& message,
                                              int& exitCode);

// parseCommandLine with its message printed: help and version on stdout, a usage error on
// stderr. Nothing then, and `exitCode` is the status to end with.
std::optional<LaunchOptions> launchOptions(int argc, char** argv, int& exitCode);

// The packaged assets: beside the executable's installed place (PREFIX/share/brisklet-ar/assets
// for PREFIX/bin/brisklet), or the demo assets of the source tree when it runs from the build
// tree.
std::string defaultAssetRoot();

}  // namespace brisklet
