// The command line and the configuration file it names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "front/CommandLine.h"

namespace brisklet {
namespace {

// A configuration file of this process's own: CTest runs tests side by side.
struct ConfigFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("brisklet-config-test-" + std::to_string(::getpid()) + ".json");
    explicit ConfigFile(const std::string& text) { std::ofstream(path) << text; }
    ~ConfigFile() { std::filesystem::remove(path); }
};

std::optional<LaunchOptions> parse(std::vector<std::string> args, std::string& message) {
    args.insert(args.begin(), "brisklet");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int code = 0;
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), message, code);
}

TEST(Config, FileThenFlagsWithDemoDefaults) {
    ConfigFile file(R"({"platformServer": "https://platform.example", "dataRoot": "/tmp/bd/",
                        "productName": "Brisklet AR Debug"})");
    std::string message;
    auto o =
        parse({"--config", file.path.string(), "--platform-server", "http://127.0.0.1:9"}, message);
    ASSERT_TRUE(o) << message;
    EXPECT_EQ(o->config.platformServer, "http://127.0.0.1:9");  // the flag wins
    EXPECT_EQ(o->config.productName, "Brisklet AR Debug");
    EXPECT_EQ(o->config.roots.dataRoot, "/tmp/bd");  // one trailing "/" dropped
    EXPECT_TRUE(o->config.globalServer.ends_with("/arapp/"));
    EXPECT_TRUE(o->config.chinaServer.ends_with("/Velderpak/"));
    EXPECT_EQ(o->startScene, "preview2_title");
}

TEST(Config, BadInputIsAClearError) {
    struct Case {
        std::string fileText;
        std::string expect;
    };
    for (auto& c : std::vector<Case>{{"[1]", "is not a JSON object"},
                                     {"{\"nope\": \"x\"}", "unknown configuration value 'nope'"},
                                     {"{\"camera\": 3}", "'camera'"},
                                     {"{oops", "is not a JSON object"}}) {
        ConfigFile file(c.fileText);
        std::string message;
        EXPECT_FALSE(parse({"--config", file.path.string()}, message));
        EXPECT_NE(message.find(c.expect), std::string::npos) << message;
    }
    std::string message;
    EXPECT_FALSE(parse({"--headless"}, message));
    EXPECT_NE(message.find("--script"), std::string::npos);
}

}  // namespace
}  // namespace brisklet
