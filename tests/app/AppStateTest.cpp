// App state, storage paths and configuration.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestServices.h"
#include "app/AppState.h"
#include "app/Config.h"
#include "app/Dump.h"
#include "app/SceneNames.h"
#include "app/StoragePaths.h"
#include "platform/browser/Browser.h"
#include "platform/engine/Engine.h"

namespace brisklet {
namespace {

TEST(AppState, StartsAbsentFalseAndZeroAndIsOnePerEngine) {
    Log log{Log::Echo::Silent};
    Engine a(log), b(log);
    AppState& s = *a.addService(std::make_shared<AppState>());
    b.addService(std::make_shared<AppState>());
    EXPECT_FALSE(s.LoginUI.userId.has_value());
    EXPECT_FALSE(s.LoginUI.theToken.has_value());
    EXPECT_FALSE(s.alpha_menu.ARName.has_value());
    EXPECT_FALSE(s.ARViewUI.UIARPlayerLock);
    EXPECT_EQ(s.AR_VideoCtrl.substate, 0);
    EXPECT_EQ(s.AR_VideoCtrl.videoTime, 0.0f);
    EXPECT_FALSE(s.DebugMsgUI.MyMsg);
    s.alpha_menu.ARName = "B1";
    EXPECT_EQ(&a.require<AppState>(), &s);
    EXPECT_FALSE(b.require<AppState>().alpha_menu.ARName.has_value());
    EXPECT_EQ(join(std::nullopt) + "x", "x");
}

TEST(AppState, DumpHidesTheTokenButKeepsAbsentAndEmptyApart) {
    Log log{Log::Echo::Silent};
    Engine e(log);
    AppState& s = *e.addService(std::make_shared<AppState>());
    EXPECT_TRUE(s.dump()["LoginUI.theToken"].is_null());
    s.LoginUI.theToken = "";
    EXPECT_EQ(s.dump()["LoginUI.theToken"], "");
    s.LoginUI.theToken = "secret-token";
    s.LoginUI.userId = "abc";
    EXPECT_EQ(s.dump()["LoginUI.theToken"], "<hidden>");
    EXPECT_EQ(s.dump()["LoginUI.userId"], "abc");
    EXPECT_EQ(s.dump().dump().find("secret-token"), std::string::npos);
}

TEST(Dump, HidesTheTemporaryTokenOfTheWebAppAddress) {
    Log log{Log::Echo::Silent};
    Engine e(log);
    Browser* browser = &test::addAppServices(e, log).browser;
    browser->open(
        "http://127.0.0.1:8765/Quillmere/index.html#/LoginByToken/a "
        "b/c/t0k%2bn/ref/%2fLessons%2flist");
    browser->open(
        "http://127.0.0.1:8765/Quillmere/index.html#/LoginByToken/abc//ref/%2fLessons%2flist");
    browser->open("http://127.0.0.1:8765/");
    auto d = dumpState(e);
    EXPECT_EQ(d["browser"][0],
              "http://127.0.0.1:8765/Quillmere/index.html#/LoginByToken/a "
              "b/c/<hidden>/ref/%2fLessons%2flist");
    EXPECT_EQ(
        d["browser"][1],
        "http://127.0.0.1:8765/Quillmere/index.html#/LoginByToken/abc//ref/%2fLessons%2flist");
    EXPECT_EQ(d["browser"][2], "http://127.0.0.1:8765/");
}

TEST(StoragePaths, ArePlainConcatenations) {
    struct Case {
        std::string got, want;
    };
    const std::string data = "/data/user/0/app/files", assets = "/assets", app = "/app";
    for (auto& c : std::vector<Case>{
             {paths::helpFlag(data), data + "/help.txt"},
             {paths::packageFolder(data, "B1"), data + "/B1/"},
             {paths::packageFolderNoSlash(data, "B1"), data + "/B1"},
             {paths::datasetDescription(data, "B1"), data + "/B1/B1.xml"},
             {paths::targetVideo(data, "B1", "P0001"), "file://" + data + "/B1/P0001.mp4"},
             {paths::targetAudio(data, "B1", "P0001r1"), "file://" + data + "/B1/P0001r1.mp3"},
             {paths::packageFileList(assets, "B1"), "/assets/B1.txt"},
             {paths::fixedTargetAudio(assets, "07", "T1"), "/assets/07/T1.mp3"},
             {paths::fixedTargetVideo(data, "07", "T1"), "file://" + data + "/07/T1.mp4"},
             {paths::lessonFile(assets, "hint/lesson.json"), "/assets/hint/lesson.json"},
             {paths::fallbackLessonFile(app), "file:////app/../APPLesson/lesson.json"},
             {paths::packageFolder(data, "../x"), data + "/../x/"},  // nothing normalised
             {scenes::packageScene("B2"), "AR_schoool_preview_B2"},
         })
        EXPECT_EQ(c.got, c.want);
}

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
