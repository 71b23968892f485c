// The brisklet window under a virtual X display: synthetic clicks reach the self-test scene's
// Count button and Name field, typing lands in the field, the window shows the same picture a
// headless screenshot of that state shows, and closing the window ends the app with status 0;
// and a learner logs in against the demo server, by clicks or with Tab and Enter. Skipped only when
// Xvfb cannot start.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: its macros (Status, Bool, None) would clash with the headers above.
#include <X11/Xlib.h>

#include "CommandRun.h"
#include "integration/ShellDemoServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBrisklet = std::string(BRISKLET_BINARY_DIR) + "/src/brisklet";

// A child process of our own, stopped (by its id) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~Child() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (!waitExit(5s)) {
            ::kill(m_pid, SIGKILL);
            waitExit(5s);
        }
    }
    bool started() const { return m_pid > 0; }
    // The exit status once it has ended within `limit`.
    std::optional<int> waitExit(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
};

// Xvfb on a display number it picks itself (-displayfd), so parallel runs never collide.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        m_xvfb = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"},
            std::vector<std::string>{});
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_name = ":" + number;
    }
    const std::string& name() const { return m_name; }  // empty when Xvfb did not start

private:
    std::unique_ptr<Child> m_xvfb;
    std::string m_name;
};

using brisklet::test::CommandRun;
using brisklet::test::runCommand;

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW). Xlib is
// opened at run time, so the test needs no link to it.
bool askToClose(const std::string& display, unsigned long window) {
    void* x = dlopen("libX11.so.6", RTLD_NOW);
    if (!x) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x, "XInternAtom"));
    auto send =
        reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x, "XFlush"));
    auto shut = reinterpret_cast<int (*)(Display*)>(dlsym(x, "XCloseDisplay"));
    Display* d = open && atom && send && flush && shut ? open(display.c_str()) : nullptr;
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    bool sent = send(d, window, False, NoEventMask, &e) != 0;
    flush(d);
    shut(d);
    return sent;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBrisklet)) << "build the brisklet target first: " << kBrisklet;
        folder = fs::temp_directory_path() / ("brisklet-window-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string x(const std::string& display, const std::string& args) {
        CommandRun o = runCommand("DISPLAY=" + display + " " + args);
        EXPECT_EQ(o.status, 0) << args << ": " << o.output;
        return o.output;
    }

    // The app's window once it shows: its id and its geometry (WIDTH, HEIGHT, ...).
    std::pair<std::string, std::map<std::string, int>> appWindow(const std::string& display) {
        std::string id =
            x(display, "timeout 20 xdotool search --sync --onlyvisible --name 'Brisklet AR'");
        id = id.substr(0, id.find('\n'));
        std::map<std::string, int> geometry;
        if (id.empty()) return {id, geometry};
        std::istringstream shell(x(display, "xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(shell, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        return {id, geometry};
    }

    // Headless pictures of the scene as it starts and after the same click and typing.
    std::pair<cv::Mat, cv::Mat> headlessReferences() {
        fs::path script = folder / "reference.txt";
        std::ofstream(script) << "frames 1\nscreenshot " << (folder / "before.png") << "\n"
                              << "tap Canvas/Count\ntype Canvas/Name Bo\nscreenshot "
                              << (folder / "after.png") << "\n";
        CommandRun o = runCommand(kBrisklet + " --headless --script " + script.string() +
                                  " --start-scene brisklet_selftest --data-root " +
                                  (folder / "headless").string());
        EXPECT_EQ(o.status, 0) << o.output;
        return {cv::imread((folder / "before.png").string()),
                cv::imread((folder / "after.png").string())};
    }

    void logInInTheWindow(bool keyboard);

    fs::path folder;
};

// Mean difference of two pictures over a box given in shares of their size.
double difference(const cv::Mat& a, const cv::Mat& b, cv::Rect2d share) {
    cv::Rect box(int(share.x * a.cols), int(share.y * a.rows), int(share.width * a.cols),
                 int(share.height * a.rows));
    cv::Mat sized;
    cv::resize(b, sized, a.size(), 0, 0, cv::INTER_AREA);
    cv::Scalar d = cv::mean(cv::abs(a(box) - sized(box)));
    return d[0] + d[1] + d[2];
}

// The share of dark (text) pixels in a box given in shares of the picture's size.
double darkShare(const cv::Mat& picture, cv::Rect2d share) {
    cv::Rect box(int(share.x * picture.cols), int(share.y * picture.rows),
                 int(share.width * picture.cols), int(share.height * picture.rows));
    cv::Mat grey, dark;
    cv::cvtColor(picture(box), grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, dark, 80, 255, cv::THRESH_BINARY_INV);
    return double(cv::countNonZero(dark)) / box.area();
}

TEST_F(WindowTest, ClicksAndTypingReachTheSelfTestSceneAndClosingEndsTheApp) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
    auto [refBefore, refAfter] = headlessReferences();
    ASSERT_FALSE(refBefore.empty());
    ASSERT_FALSE(refAfter.empty());

    // Sound and leak reports at exit belong to the system's libraries here, not to the test.
    Child app(
        {kBrisklet, "--start-scene", "brisklet_selftest", "--data-root",
         (folder / "window").string()},
        {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    auto [id, geometry] = appWindow(display.name());
    ASSERT_FALSE(id.empty());
    int width = geometry["WIDTH"], height = geometry["HEIGHT"];
    ASSERT_GT(width, 100);
    EXPECT_NEAR(double(height) / width, 1920.0 / 1080, 0.01) << "the phone's proportions";
    EXPECT_LE(height, 1024) << "fits the desktop";

    // Screen points of the phone (from the top) to window points.
    auto at = [&](double sx, double sy) {
        return std::to_string(int(sx * width / 1080)) + " " +
               std::to_string(int(sy * height / 1920));
    };
    const cv::Rect2d countLabel{340 / 1080.0, 600 / 1920.0, 400 / 1080.0, 120 / 1920.0};
    const cv::Rect2d nameField{240 / 1080.0, 920 / 1920.0, 600 / 1080.0, 80 / 1920.0};
    // Pictures of the window until it is drawn and the label looks like `ref` more than like
    // `other` (a slow machine may take a while for a frame), at most 15 seconds; the last one
    // taken.
    auto shot = [&](const std::string& name, const cv::Mat& ref, const cv::Mat& other) {
        std::string file = (folder / name).string();
        cv::Mat picture;
        for (auto end = std::chrono::steady_clock::now() + 15s;
             std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(300ms);
            x(display.name(), "import -window " + id + " " + file);
            picture = cv::imread(file);
            // A window not drawn yet reads black, which tells nothing about the label.
            if (!picture.empty() && darkShare(picture, {0, 0, 1, 1}) < 0.5 &&
                difference(picture, ref, countLabel) < difference(picture, other, countLabel))
                break;
        }
        return picture;
    };

    cv::Mat before = shot("window-before.png", refBefore, refAfter);
    ASSERT_FALSE(before.empty());
    EXPECT_LT(difference(before, refBefore, countLabel), difference(before, refAfter, countLabel));
    EXPECT_EQ(darkShare(before, nameField), 0);

    // The Count button's label sits 300 above the centre; the Name field's middle is covered by
    // other controls, so its left part is clicked.
    x(display.name(),
      "xdotool mousemove --window " + id + " " + at(540, 660) + " sleep 0.3 click 1");
    x(display.name(),
      "xdotool mousemove --window " + id + " " + at(340, 960) + " sleep 0.3 click 1");
    x(display.name(), "xdotool sleep 0.3 type --delay 40 Bo");
    std::this_thread::sleep_for(500ms);  // for the typing to show too
    cv::Mat after = shot("window-after.png", refAfter, refBefore);
    ASSERT_FALSE(after.empty());
    EXPECT_LT(difference(after, refAfter, countLabel), difference(after, refBefore, countLabel))
        << "the label reads Count 1";
    EXPECT_GT(darkShare(refAfter, nameField), 0.005);
    EXPECT_GE(darkShare(after, nameField), darkShare(refAfter, nameField) * 0.7)
        << "Bo is in the field";

    ASSERT_TRUE(askToClose(display.name(), std::stoul(id)));
    EXPECT_EQ(app.waitExit(10s), std::optional<int>(0));
}

// The frames the app's frame trace lists that began at or after `since` (monotonic clock).
int framesSince(const fs::path& trace, std::chrono::steady_clock::time_point since) {
    const auto sinceUs =
        std::chrono::duration_cast<std::chrono::microseconds>(since.time_since_epoch()).count();
    std::ifstream in(trace);
    int frames = 0;
    std::string word;
    long long number = 0, began = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        if (fields >> word >> number >> began && word == "FRAME" && began >= sinceUs) ++frames;
    }
    return frames;
}

// Polls the trace until `count` frames began at or after `since`, at most `limit`; how many did.
int waitForFrames(const fs::path& trace, std::chrono::steady_clock::time_point since, int count,
                  std::chrono::seconds limit) {
    int frames = 0;
    for (auto end = std::chrono::steady_clock::now() + limit;
         (frames = framesSince(trace, since)) < count && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(50ms);
    return frames;
}

// A burst of pointer moves over the window, as a learner's mouse makes them: the frames go on
// coming at their rate while it lasts and after it (before, each move pushed the next frame one
// step later, and a second of moving held the window still for many).
TEST_F(WindowTest, FramesKeepComingThroughABurstOfPointerMoves) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
    const fs::path trace = folder / "frames.txt";
    Child app(
        {kBrisklet, "--start-scene", "brisklet_selftest", "--data-root",
         (folder / "window").string(), "--frame-trace", trace.string()},
        {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    auto [id, geometry] = appWindow(display.name());
    ASSERT_FALSE(id.empty());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GE(waitForFrames(trace, start, 5, 20s), 5) << "the window draws its frames";

    // 1000 moves back and forth across the window, sent as fast as xdotool sends them (before,
    // such a burst held the next frame back for half a minute).
    std::string moves;
    for (int i = 0; i < 1000; ++i)
        moves += " mousemove --window " + id + " " + std::to_string(20 + (i * 37) % 300) + " " +
                 std::to_string(20 + (i * 53) % 400);
    const auto burst = std::chrono::steady_clock::now();
    x(display.name(), "xdotool" + moves);
    const auto after = std::chrono::steady_clock::now();
    // At 30 frames a second the next 15 frames take half a second; a slow machine gets 10 s.
    EXPECT_GE(waitForFrames(trace, after, 15, 10s), 15) << "frames after the burst";
    // The burst takes a fraction of a second: a frame per move would be a thousand.
    EXPECT_LT(framesSince(trace, burst) - framesSince(trace, after), 200)
        << "moves begin no frames of their own";

    ASSERT_TRUE(askToClose(display.name(), std::stoul(id)));
    EXPECT_EQ(app.waitExit(10s), std::optional<int>(0));
}

// Clicks into the account and password fields, types, clicks "Log in": the window shows the
// success panel that a headless run of the same login shows (the title would move on by itself
// after 5 seconds, to the menu and not to that panel, so the panel proves the clicks).
// The login in the window against the demo server, with the mouse only or, with `keyboard`,
// Tab from the account to the password and Enter to log in; success shows the success panel.
void WindowTest::logInInTheWindow(bool keyboard) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
    brisklet::test::DemoServerProcess server(folder);
    server.addAccount("demo", "brisklet-demo");
    const std::string base = server.start();

    fs::path script = folder / "login.txt";
    std::ofstream(script) << "frames 2\ntype Canvas/Login/Account demo\ntype Canvas/Login/Password "
                             "brisklet-demo\nscreenshot "
                          << (folder / "typed.png")
                          << "\ntap Canvas/Login/LoginBtn\nframes 2\nscreenshot "
                          << (folder / "success.png") << "\n";
    CommandRun o =
        runCommand(kBrisklet + " --headless --script " + script.string() + " --platform-server " +
                   base + " --data-root " + (folder / "headless").string());
    ASSERT_EQ(o.status, 0) << o.output;
    const cv::Mat typed = cv::imread((folder / "typed.png").string());
    const cv::Mat success = cv::imread((folder / "success.png").string());

    Child app(
        {kBrisklet, "--platform-server", base, "--data-root", (folder / "window").string()},
        {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(app.started());
    auto [id, geometry] = appWindow(display.name());
    ASSERT_FALSE(id.empty());
    auto at = [&](double sx, double sy) {
        return std::to_string(int(sx * geometry["WIDTH"] / 1080)) + " " +
               std::to_string(int(sy * geometry["HEIGHT"] / 1920));
    };
    // Screen points from the top: the account field at 720, the password at 850, the button at 990.
    x(display.name(), "xdotool mousemove --window " + id + " " + at(540, 720) +
                          " click 1 sleep 0.2 type --delay 20 demo");
    if (keyboard) {
        x(display.name(),
          "xdotool key --window " + id + " Tab sleep 0.2 type --delay 20 brisklet-demo");
        x(display.name(), "xdotool key --window " + id + " Return");
    } else {
        x(display.name(), "xdotool mousemove --window " + id + " " + at(540, 850) +
                              " click 1 sleep 0.2 type --delay 20 brisklet-demo");
        x(display.name(),
          "xdotool mousemove --window " + id + " " + at(540, 990) + " sleep 0.2 click 1");
    }

    // The result panels lie under the form: 1290 to 1570 from the top.
    const cv::Rect2d panel{100 / 1080.0, 1290 / 1920.0, 880 / 1080.0, 280 / 1920.0};
    bool shown = false;
    const std::string file = (folder / "window-login.png").string();
    for (auto end = std::chrono::steady_clock::now() + 3s;
         !shown && std::chrono::steady_clock::now() < end;) {
        x(display.name(), "import -window " + id + " " + file);
        cv::Mat picture = cv::imread(file);
        shown = !picture.empty() &&
                difference(picture, success, panel) < difference(picture, typed, panel);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "the success panel after the clicks";
    ASSERT_TRUE(askToClose(display.name(), std::stoul(id)));
    EXPECT_EQ(app.waitExit(10s), std::optional<int>(0));
}

TEST_F(WindowTest, ALearnerClicksThroughTheLogin) { logInInTheWindow(false); }

TEST_F(WindowTest, ALearnerLogsInWithTabAndEnter) { logInInTheWindow(true); }

}  // namespace
