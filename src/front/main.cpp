// The brisklet executable: the app in a desktop window, or headless running a script on the
// fixed clock (exit status 0 when the script ran to its end).

#include <fstream>
#include <iostream>

#include "front/App.h"
#include "front/CameraSteps.h"
#include "front/CommandLine.h"
#include "front/ScreenshotStep.h"
#include "front/Script.h"
#include "front/TrackedArView.h"
#include "platform/fetch/Fetch.h"
#include "platform/render/DesktopWindow.h"
#include "platform/render/FrameTrace.h"
#include "platform/render/ScreenSurface.h"
#include "platform/video/FfmpegLog.h"
#include "scenes/Scenes.h"

namespace {

// With a frame trace, every frame is drawn into the screen surface as the window draws it (only
// when what it shows changed), so that the trace tells when frames are ready.
int runHeadless(brisklet::App& app, const std::string& scriptPath, const std::string& tracePath) {
    std::ifstream script(scriptPath);
    if (!script) {
        std::cerr << "brisklet: cannot read " << scriptPath << "\n";
        return 2;
    }
    brisklet::Engine& engine = app.engine();
    brisklet::ScriptRunner runner(engine);
    brisklet::registerCameraSteps(runner, engine);
    // Drawn when asked for, not every frame: a screenshot shows the scene as the script left it.
    brisklet::ScreenSurface screen(app.log(), {app.config().roots.assetRoot});
    brisklet::registerScreenshotStep(runner, engine, screen);
    std::unique_ptr<brisklet::FrameTrace> trace;
    if (!tracePath.empty()) {
        auto opened = brisklet::FrameTrace::open(tracePath);
        if (!opened) {
            std::cerr << "brisklet: " << opened.error() << "\n";
            return 2;
        }
        trace = std::move(*opened);
        engine.setDrawCallback([&] {
            const auto painted =
                screen.drawIfChanged(engine, {nullptr, nullptr, brisklet::trackedArView(engine)});
            trace->frame(engine.frameCount(), engine.frameBegan(), painted, brisklet::Shown::No);
        });
    }
    int status = runner.run(script, scriptPath);
    engine.setDrawCallback(nullptr);
    if (status != 0) std::cerr << "brisklet: " << runner.error() << "\n";
    return status;
}

int runWindow(brisklet::App& app, const brisklet::LaunchOptions& options) {
    brisklet::DesktopWindow window(app.engine(), app.log(),
                                   {app.engine().productName(),
                                    options.windowScalePercent,
                                    {app.config().roots.assetRoot},
                                    options.frameTrace});
    window.setArView([&app] { return brisklet::trackedArView(app.engine()); });
    brisklet::CameraKeys cameraKeys(app.engine());
    window.setKeyHook([&cameraKeys](std::string_view key) { cameraKeys.key(key); });
    if (!window.open()) {
        std::cerr
            << "brisklet: cannot open a window; without a display use --headless --script FILE\n";
        return 1;
    }
    // A finished download or login answer begins the next frame at once.
    auto& fetch = app.engine().require<brisklet::FetchService>();
    fetch.setWakeUp([&window] { window.wake(); });
    const int status = window.run();
    fetch.setWakeUp(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = brisklet::launchOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    brisklet::Log log;
    log.setTerminal(options->terminalLogLevel);
    if (!options->logFile.empty()) {
        if (auto opened = log.openFile(options->logFile); !opened.ok()) log.warning(opened.error());
    }
    brisklet::ffmpeg::LibraryLogRoute ffmpegLog(log);  // ends before the log, after the app
    brisklet::App app(
        options->config,
        options->headless ? brisklet::App::Front::Headless : brisklet::App::Front::Window, log);
    brisklet::registerScenes(app.engine());
    app.engine().startWithScene(options->startScene);
    if (options->headless) return runHeadless(app, options->script, options->frameTrace);
    return runWindow(app, *options);
}
