#pragma once
// The brisklet executable's command line: a configuration file, then flags for each
// configuration value (flags win), and how to run (window or headless script, first scene).

#include <optional>
#include <string>

#include "app/Config.h"

namespace brisklet {

// How the executable was asked to run.
struct LaunchOptions {
    Config config;
    bool headless = false;
    std::string script;  // headless: the script to run
    std::string startScene = "preview2_title";
    int windowScalePercent = 0;  // 0: fit the desktop
};

// Parses the command line; on failure or --help returns nothing and fills `message` (and
// `exitCode`: 0 for help, 2 for a usage error).
std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, std::string& message,
                                              int& exitCode);

}  // namespace brisklet
