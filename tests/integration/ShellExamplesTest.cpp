// The shell's example scripts in examples/ run to their end and leave the dumps they promise:
// login and reset against the demo server with the demo account, the tour without a server
// (in process, and through the brisklet executable).

#include <gtest/gtest.h>

#include "CommandRun.h"
#include "integration/ShellApp.h"
#include "integration/ShellDemoServer.h"

namespace brisklet::test {
namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path example(const std::string& name) {
    return fs::path(BRISKLET_SOURCE_DIR) / "examples" / name;
}

struct ShellExamples : ::testing::Test {
    fs::path folder = freshFolder("shell-examples");
    fs::path before = fs::current_path();
    ShellExamples() { fs::current_path(folder); }  // the scripts' dumps land here
    ~ShellExamples() override {
        fs::current_path(before);
        fs::remove_all(folder);
    }
    nlohmann::json dumped(const std::string& name) {
        return nlohmann::json::parse(readText(folder / name));
    }
    static nlohmann::json find(const nlohmann::json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }
    static bool shown(const nlohmann::json& dump, const std::string& path) {
        auto o = find(dump, path);
        return o.is_object() && o["shownInHierarchy"] == true;
    }
};

TEST_F(ShellExamples, LoginAndResetAgainstTheDemoServer) {
    DemoServerProcess server(folder);
    server.addAccount("demo", "brisklet-demo");
    const std::string base = server.start();
    for (const char* name : {"login.txt", "login_reset.txt"}) {
        ShellApp app(folder / name, [&](Config& c) { c.platformServer = base; });
        app.start();
        EXPECT_TRUE(app.run(readText(example(name)))) << name;
    }
    EXPECT_TRUE(shown(dumped("login-result.json"), "Canvas/LoginSuccess"));
    EXPECT_EQ(dumped("login-result.json")["appState"]["LoginUI.theToken"], "<hidden>");
    EXPECT_EQ(dumped("login-menu.json")["scene"], "AR_schoool_preview_topmenu");
    const nlohmann::json opened = dumped("login-cloud.json")["browser"];
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              base + "/Quillmere/index.html#/LoginByToken/demo/<hidden>/ref/%2fLessons%2flist");
    EXPECT_EQ(readText(folder / "login-result.json").find("brisklet-demo\""), std::string::npos);
    EXPECT_TRUE(shown(dumped("reset-ok.json"), "Canvas/ResetOK"));
    EXPECT_FALSE(shown(dumped("reset-ok.json"), "Canvas/ForgotPw"));
    EXPECT_TRUE(shown(dumped("reset-failed.json"), "Canvas/ResetFailed"));
}

void writePlaces(const fs::path& assets) {
    writeText(assets / "map" / "places.json",
              R"({"points": [{"x": -420, "y": 610}, {"x": 0, "y": 0}],
                  "names": ["Harbour School", "Market Square"]})");
}

void checkTour(const std::function<nlohmann::json(const std::string&)>& dumped) {
    EXPECT_TRUE(ShellExamples::shown(dumped("tour-title.json"), "Canvas/StartLoad"));
    EXPECT_EQ(dumped("tour-title.json")["scene"], "preview2_title");
    EXPECT_EQ(dumped("tour-menu.json")["scene"], "AR_schoool_preview_topmenu");
    EXPECT_TRUE(ShellExamples::shown(dumped("tour-menu.json"), "Canvas/Help/HelpRoot"));
    EXPECT_EQ(dumped("tour-book.json")["scene"], "AR_schoool_preview_v1a");
    EXPECT_EQ(ShellExamples::find(dumped("tour-map.json"), "Canvas/LessonBtn/Text")["text"],
              "Harbour School");
    const nlohmann::json logout = dumped("tour-logout.json");
    EXPECT_EQ(logout["scene"], "preview2_title");
    EXPECT_EQ(logout["appState"]["LoginUI.userId"], "");
    EXPECT_EQ(logout["appState"]["LoginUI.theToken"], "");
}

TEST_F(ShellExamples, TourInProcess) {
    writePlaces(folder / "assets");
    ShellApp app(folder);
    app.start();
    ASSERT_TRUE(app.run(readText(example("shell_tour.txt"))));
    checkTour([&](const std::string& name) { return dumped(name); });
    // The tour leaves the top menu within a second of the help showing: no flag yet.
    EXPECT_FALSE(fs::exists(folder / "data" / "help.txt"));
}

// Runs an example through the brisklet executable with this test's folders; "" when it ran
// to its end, else what it printed.
std::string runExecutable(const fs::path& folder, const std::string& name,
                          const std::string& extra = {}) {
    const std::string brisklet = BRISKLET_BINARY_DIR "/src/brisklet";
    if (!fs::exists(brisklet)) return "build the brisklet executable first";
    const std::string command = brisklet + " --headless --script " + example(name).string() +
                                " --data-root " + (folder / "data").string() + " --asset-root " +
                                (folder / "assets").string() + " --app-data-root " +
                                (folder / "app").string() + extra;
    const CommandRun run = runCommand(command);
    return run.status == 0 ? "" : run.output;
}

TEST_F(ShellExamples, TourThroughTheExecutable) {
    writePlaces(folder / "assets");
    ASSERT_EQ(runExecutable(folder, "shell_tour.txt"), "");
    checkTour([&](const std::string& name) { return dumped(name); });
}

// The executable's fixed clock waits for each frame's requests, so a script against a real
// server reads the same as in process.
TEST_F(ShellExamples, LoginThroughTheExecutable) {
    DemoServerProcess server(folder);
    server.addAccount("demo", "brisklet-demo");
    const std::string base = server.start();
    ASSERT_EQ(runExecutable(folder, "login.txt", " --platform-server " + base), "");
    EXPECT_TRUE(shown(dumped("login-result.json"), "Canvas/LoginSuccess"));
    EXPECT_EQ(dumped("login-menu.json")["scene"], "AR_schoool_preview_topmenu");
    ASSERT_EQ(dumped("login-cloud.json")["browser"].size(), 1u);
}

}  // namespace
}  // namespace brisklet::test
