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
#include "platform/render/DesktopWindow.h"
#include "platform/render/ScreenSurface.h"
#include "platform/video/FfmpegLog.h"
#include "scenes/Scenes.h"

namespace {

int runHeadless(brisklet::App& app, const std::string& scriptPath) {
    std::ifstream script(scriptPath);
    if (!script) {
        std::cerr << "brisklet: cannot read " << scriptPath << "\n";
        return 2;
    }
    brisklet::ScriptRunner runner(app.engine());
    brisklet::registerCameraSteps(runner, app.engine());
    // Drawn when asked for, not every frame: a screenshot shows the scene as the script left it.
    brisklet::ScreenSurface screen(app.log(), {app.config().roots.assetRoot});
    brisklet::registerScreenshotStep(runner, app.engine(), screen);
    int status = runner.run(script, scriptPath);
    if (status != 0) std::cerr << "brisklet: " << runner.error() << "\n";
    return status;
}

int runWindow(brisklet::App& app, int scalePercent) {
    brisklet::DesktopWindow window(
        app.engine(), app.log(),
        {app.engine().productName(), scalePercent, {app.config().roots.assetRoot}});
    window.setArView([&app] { return brisklet::trackedArView(app.engine()); });
    brisklet::CameraKeys cameraKeys(app.engine());
    window.setKeyHook([&cameraKeys](std::string_view key) { cameraKeys.key(key); });
    if (!window.open()) {
        std::cerr
            << "brisklet: cannot open a window; without a display use --headless --script FILE\n";
        return 1;
    }
    return window.run();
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
    if (options->headless) return runHeadless(app, options->script);
    return runWindow(app, options->windowScalePercent);
}
