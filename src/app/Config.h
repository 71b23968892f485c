#pragma once
// The app's configuration: the addresses it talks to, its storage roots, the product name and
// the platform commands. Read from a JSON file and from command-line flags (flags win, see
// front/CommandLine.h); the defaults point at the local demo servers and at folders under the
// user's data directory.

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/fetch/Fetch.h"
#include "platform/storage/StorageRoots.h"

namespace brisklet {

struct Config {
    std::string platformServer;  // `PlatformServer`: scheme, host and port, no trailing "/"
    std::string globalServer;    // global content server base address, ends in "/arapp/"
    std::string chinaServer;     // China content server base address, ends in "/Velderpak/"
    std::string learningSite;    // `LearningSiteAddress`
    std::string homePage;        // `HomePageAddress`
    std::string productName = "Brisklet AR";
    std::string browserCommand = "xdg-open";
    std::string camera =
        "synthetic";          // "synthetic", "none", a device index or path, an image or video file
    std::string demoAccount;  // shown on the title screen when set (the demo's account)
    StorageRoots roots;
    FetchSettings fetch;  // time-outs and retries of every request
    // The longest a request to the learning platform may take, answer included.
    std::chrono::milliseconds platformDeadline = std::chrono::seconds(20);

    static Config defaults();                    // local demo servers, user data folders
    Result<> loadFile(const std::string& path);  // merges a JSON file's values
};

// The configuration values by their JSON names and command-line flags, so that a file and the
// flags set the same fields.
struct ConfigSetting {
    const char* name;
    const char* flag;
    std::string Config::*text;
    const char* help;
};
const std::vector<ConfigSetting>& configSettings();

struct ConfigRootSetting {
    const char* name;
    const char* flag;
    std::string StorageRoots::*root;
};
const std::vector<ConfigRootSetting>& configRootSettings();

}  // namespace brisklet
