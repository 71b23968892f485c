// scripts/run-demo keeps the demo password off every command line: the window path hands it to
// the app in a private configuration file, the tour in a private copy of the tour script, and
// both are gone, with the demo server, when the script ends. The app is a shell script that
// records what it was given; the demo server is the real one behind a recording wrapper.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"

namespace brisklet::testing {
namespace {

namespace fs = std::filesystem;

// Quotes, a backslash, a space and an ampersand: whatever carries it must escape it properly.
const std::string password = R"(plover"wisp\77 &)";
const std::string passwordWord = "plover";  // also catches a copy escaped some other way

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeScript(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << text;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

struct DemoPath {
    const char* name;
    const char* option;         // run-demo's option for the path
    const char* environment;    // what selects it besides the option
    const char* privateOption;  // the app's option that names the file holding the password
    const char* expected;       // what that file holds, escaped as the app reads it
};

void PrintTo(const DemoPath& path, std::ostream* out) { *out << path.name; }

class RunDemoTest : public ::testing::TestWithParam<DemoPath> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("brisklet-run-demo-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(m_dir);
        // The fake app writes down its arguments and the mode, content and name of the file
        // that holds the password, while that file is still there.
        writeScript(m_dir / "build/src/brisklet",
                    "log=" + log().string() + "\n" +
                        "printf '%s\\n' \"$@\" >\"$log/app-args\"\n"
                        "prev=\n"
                        "for a in \"$@\"; do\n"
                        "  if [ \"$prev\" = " +
                        GetParam().privateOption +
                        " ]; then\n"
                        "    stat -c %a \"$a\" >\"$log/private-mode\"\n"
                        "    cat \"$a\" >\"$log/private-content\"\n"
                        "    printf '%s' \"$a\" >\"$log/private-path\"\n"
                        "  fi\n"
                        "  prev=$a\n"
                        "done\n");
        writeScript(m_dir / "build/tools/brisklet-demo-server/brisklet-demo-server",
                    "printf '%s\\n' \"$@\" >>" + (log() / "server-args").string() + "\n" +
                        "echo $$ >" + (log() / "server-pid").string() + "\n" + "exec " + server +
                        " \"$@\"\n");
        fs::create_directories(log());
        fs::create_directories(demo() / "content/global");
        fs::create_directories(demo() / "content/china");
        const auto made =
            test::runCommand("BRISKLET_RUN_DEMO_TEST_PASSWORD=" + quote(password) + " " + server +
                             " add-account --accounts " + (demo() / "accounts.json").string() +
                             " --user demo --iterations 1000 --password-env "
                             "BRISKLET_RUN_DEMO_TEST_PASSWORD");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    void TearDown() override {
        // A server run-demo failed to stop is ended here, by the PID its wrapper wrote down.
        if (const pid_t pid = serverPid(); pid > 0 && ::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
        fs::remove_all(m_dir);
    }

    static std::string quote(const std::string& text) { return "'" + text + "'"; }
    fs::path log() const { return m_dir / "log"; }
    fs::path demo() const { return m_dir / "demo"; }
    pid_t serverPid() const {
        const auto text = readFile(log() / "server-pid");
        return text.empty() ? -1 : std::stoi(text);
    }

    const std::string server =
        BRISKLET_BINARY_DIR "/tools/brisklet-demo-server/brisklet-demo-server";
    fs::path m_dir;
};

TEST_P(RunDemoTest, KeepsThePasswordOffCommandLinesAndCleansUp) {
    const DemoPath& path = GetParam();
    // timeout bounds the whole run; a server a stuck run-demo leaves behind is ended in TearDown.
    const auto run = test::runCommand(
        "env -u WAYLAND_DISPLAY -u BRISKLET_CONTENT_SERVER " + std::string(path.environment) +
        " BRISKLET_DEMO_PORT=0 BRISKLET_DEMO_PASSWORD=" + quote(password) + " timeout -k 5 60 " +
        BRISKLET_SOURCE_DIR "/scripts/run-demo " + path.option + " " + (m_dir / "build").string() +
        " " + demo().string());
    ASSERT_EQ(run.status, 0) << run.output;

    const auto appArguments = readFile(log() / "app-args");
    const auto serverArguments = readFile(log() / "server-args");
    ASSERT_NE(appArguments.find(path.privateOption), std::string::npos) << appArguments;
    ASSERT_NE(serverArguments.find("serve"), std::string::npos) << serverArguments;
    for (const auto& arguments : {appArguments, serverArguments}) {
        EXPECT_EQ(arguments.find(passwordWord), std::string::npos) << arguments;
    }
    // The window path's server took the free port it was given, not the fixed one.
    EXPECT_NE(serverArguments.find("--port\n0\n"), std::string::npos) << serverArguments;

    EXPECT_EQ(readFile(log() / "private-mode"), "600\n");
    EXPECT_NE(readFile(log() / "private-content").find(path.expected), std::string::npos)
        << readFile(log() / "private-content");
    const fs::path privateFile = readFile(log() / "private-path");
    ASSERT_FALSE(privateFile.empty());
    EXPECT_FALSE(fs::exists(privateFile)) << privateFile;

    const pid_t pid = serverPid();
    ASSERT_GT(pid, 0);
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << "the demo server " << pid << " is still running";
    EXPECT_EQ(errno, ESRCH);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RunDemoTest,
    ::testing::Values(DemoPath{"Window", "", "DISPLAY=:99", "--config",
                               R"("demoAccount": "demo / plover\"wisp\\77 &")"},
                      DemoPath{"Tour", "--tour", "-u DISPLAY", "--script",
                               R"(Password "plover\"wisp\\77 &")"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisklet::testing
