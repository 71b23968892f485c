// The brisklet executable: the app in a desktop window, or headless running a script on the
// fixed clock (exit status 0 when the script ran to its end).

#include <fstream>
#include <iostream>

#include "app/App.h"
#include "app/Config.h"
#include "app/Script.h"
#include "scenes/Scenes.h"

namespace {

int runHeadless(brisklet::App& app, const std::string& scriptPath) {
    std::ifstream script(scriptPath);
    if (!script) {
        std::cerr << "brisklet: cannot read " << scriptPath << "\n";
        return 2;
    }
    brisklet::ScriptRunner runner(app.engine());
    int status = runner.run(script, scriptPath);
    if (status != 0) std::cerr << "brisklet: " << runner.error() << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string message;
    int exitCode = 0;
    auto options = brisklet::parseCommandLine(argc, argv, message, exitCode);
    if (!options) {
        (exitCode == 0 ? std::cout : std::cerr) << message;
        return exitCode;
    }
    brisklet::Log log;
    brisklet::App app(options->config,
                      options->headless ? brisklet::App::Front::Headless : brisklet::App::Front::Window,
                      log);
    brisklet::registerScenes(app.engine());
    app.engine().startWithScene(options->startScene);
    if (options->headless) return runHeadless(app, options->script);
    std::cerr << "brisklet: the window front end is not built yet; use --headless --script FILE\n";
    return 2;
}
