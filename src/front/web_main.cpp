// The app in a browser page (the browser build's executable): the page's start
// (front/web/start.js) hands over the same command line as the desktop's, made from the page's
// address; the data folder has been read in from the browser's storage and the packaged assets
// are in place. Without a script the app runs on the real clock, frames paced to the target
// rate on the page's animation frames; with --headless --script FILE it runs the script on the
// fixed clock, one frame a turn, waiting (up to the desktop's settle budget of real time) while
// a request or a storage write-back is under way, and tells the page how it ended
// (window.briskletRun, for test harnesses).

#include <emscripten.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>

#include "front/App.h"
#include "front/CameraSteps.h"
#include "front/CommandLine.h"
#include "front/ScreenshotStep.h"
#include "front/Script.h"
#include "front/TrackedArView.h"
#include "platform/engine/FramePacer.h"
#include "platform/render/WebWindow.h"
#include "platform/text/TextMeasure.h"
#include "scenes/Scenes.h"

namespace brisklet {

namespace {

constexpr std::chrono::milliseconds kSettleBudget{250};  // as the desktop's headless runs

// A benchmark's record of each frame's time (engine and drawing), kept while it asks for it by
// setting window.briskletFrameTimes to an array.
EM_JS(void, recordFrameTime, (double ms), {
    if (window.briskletFrameTimes) window.briskletFrameTimes.push(ms);
});

EM_JS(void, reportRun, (int status, const char* error), {
    window.briskletRun = {status : status, error : UTF8ToString(error)};
    (status == 0 ? console.info : console.error)(
        'brisklet: the script ' +
        (status == 0 ? 'ran to its end' : 'stopped: ' + UTF8ToString(error)));
});

// Everything the page's program holds, for the life of the page.
class WebFront {
public:
    explicit WebFront(const LaunchOptions& options)
        : m_app(options.config, options.headless ? App::Front::Headless : App::Front::Window,
                m_log),
          m_window(m_app.engine(), m_log, {m_app.config().roots.assetRoot}),
          m_keys(m_app.engine()) {
        m_log.setTerminal(options.terminalLogLevel);
        registerScenes(m_app.engine());
        m_app.engine().startWithScene(options.startScene);
        m_window.setArView([this] { return trackedArView(m_app.engine()); });
        m_window.setKeyHook([this](std::string_view key) { m_keys.key(key); });
    }

    Engine& engine() { return m_app.engine(); }

    void runWindow() {
        m_window.run([this] {
            if (FramePacer::Clock::now() < m_due) return;
            const double start = emscripten_get_now();
            m_app.engine().runFrame();
            recordFrameTime(emscripten_get_now() - start);
            m_due = m_pacer.next(m_app.engine().targetFrameRate());
        });
    }

    int runScript(const std::string& path) {
        std::ifstream script(path);
        if (!script) {
            std::cerr << "brisklet: cannot read " << path << "\n";
            return 2;
        }
        m_runner.begin(script, path);
        registerCameraSteps(m_runner, m_app.engine());
        registerScreenshotStep(m_runner, m_app.engine(), m_window.screen());
        m_window.run([this] { scriptTurn(); });
        return 0;
    }

private:
    void scriptTurn() {
        if (m_ended) return;
        const auto now = std::chrono::steady_clock::now();
        if (m_app.engine().servicesBusy()) {
            if (!m_busySince) m_busySince = now;
            if (now - *m_busySince < kSettleBudget) return;
        }
        m_busySince.reset();
        const double start = emscripten_get_now();
        const ScriptRunner::Progress progress = m_runner.advance();
        recordFrameTime(emscripten_get_now() - start);
        if (progress == ScriptRunner::Progress::Running) return;
        m_ended = true;
        reportRun(progress == ScriptRunner::Progress::Ended ? 0 : 1, m_runner.error().c_str());
    }

    Log m_log;
    App m_app;
    WebWindow m_window;
    CameraKeys m_keys;
    ScriptRunner m_runner{m_app.engine()};
    FramePacer m_pacer;
    FramePacer::Clock::time_point m_due{};
    std::optional<std::chrono::steady_clock::time_point> m_busySince;
    bool m_ended = false;
};

WebFront* theFront = nullptr;

}  // namespace

}  // namespace brisklet

// For test harnesses: how many lines the app's text measurement sets `utf8` in, at `pixels` and
// wrapped to `width` (Module.ccall('brisklet_text_lines', ...)); -1 without fonts.
extern "C" EMSCRIPTEN_KEEPALIVE int brisklet_text_lines(const char* utf8, int pixels, float width) {
    if (!brisklet::theFront) return -1;
    auto size =
        brisklet::theFront->engine().require<brisklet::TextMeasure>().measure(utf8, pixels, width);
    return size ? size->lines : -1;
}

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = brisklet::launchOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    // Scripts write their dumps and screenshots beside the script, where harnesses read them.
    if (chdir("/run") != 0) std::cerr << "brisklet: no /run folder\n";
    // The page's program outlives main: the browser calls its turns from now on.
    auto* front = brisklet::theFront = new brisklet::WebFront(*options);
    if (!options->headless) {
        front->runWindow();
        return 0;
    }
    return front->runScript(options->script);
}
