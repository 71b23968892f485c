// The AR view's central moment as one core sees it: the whole app headless with an installed
// package (made by brisklet-pack), the synthetic camera showing the video page, the real
// tracker following it and a 720p video playing on it, each frame drawn at 1080 x 1920 as the
// window draws it. Prints the median and 99th percentile of the whole frame (engine and
// drawing) and of the drawing alone, as the process's CPU time on its one core (the machine
// may be shared: time spent waiting for the core is not the app's). The peer is the same run's
// frame without drawing. The page holds still, so the synthetic camera draws its frame once and
// gives that picture every frame (as a still real camera's frames would cost nothing to make);
// the tracker still follows the page in each one.

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <sstream>

#include "../tests/platform/video/TestMedia.h"
#include "BenchReport.h"
#include "app/AppState.h"
#include "app/SceneNames.h"
#include "front/App.h"
#include "front/CameraSteps.h"
#include "front/Script.h"
#include "front/TrackedArView.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/picture/Picture.h"
#include "platform/render/ScreenSurface.h"
#include "platform/tracking/Synthetic.h"
#include "scenes/Scenes.h"

namespace {

using namespace brisklet;
namespace fs = std::filesystem;

// CPU time of the whole process (its threads share the one core), in milliseconds.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

constexpr const char* kFolder = "book1";
constexpr const char* kPage = "P0001v1";
constexpr int kFrames = 300;

// Pins this thread, and every thread it starts later, to one core.
void useOneCore() {
    cpu_set_t current;
    CPU_ZERO(&current);
    if (sched_getaffinity(0, sizeof current, &current) != 0) return;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &current)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

// The installed package: the dataset and the page's 720p video, as the install leaves them.
bool installPackage(const fs::path& work, const fs::path& data) {
    const fs::path pages = work / "pages", out = work / "out", installed = data / kFolder;
    fs::create_directories(pages);
    if (!picture::writePng((pages / (std::string(kPage) + ".png")).string(), drawSamplePage(31))
             .ok())
        return false;
    const std::string video = (pages / (std::string(kPage) + ".mp4")).string();
    if (test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                          "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=20", "-c:v",
                          "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", video}) != 0)
        return false;
    if (test::runProgram({BRISKLET_BINARY_DIR "/tools/brisklet-pack/brisklet-pack", "--pages",
                          pages.string(), "--name", kFolder, "--out", out.string()}) != 0)
        return false;
    fs::create_directories(installed);
    for (const char* ext : {".xml", ".dat"})
        fs::copy_file(out / (kFolder + std::string(ext)), installed / (kFolder + std::string(ext)));
    fs::copy_file(video, installed / (std::string(kPage) + ".mp4"));
    return true;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
}

}  // namespace

int main() {
    useOneCore();
    cv::setNumThreads(1);
    test::TempFolder work;
    Config config = Config::defaults();
    config.roots = {(work.path() / "data").string(), (work.path() / "assets").string(),
                    (work.path() / "app").string()};
    config.platformServer = "http://127.0.0.1:9";
    fs::create_directories(config.roots.assetRoot);
    if (!installPackage(work.path(), config.roots.dataRoot)) {
        std::fprintf(stderr, "ar_frame: cannot make the package (ffmpeg, brisklet-pack)\n");
        return 1;
    }
    Log log(Log::Echo::Silent);
    App app(config, App::Front::Headless, log);
    Engine& engine = app.engine();
    registerScenes(engine);
    engine.require<AppState>().alpha_menu.ARName = kFolder;
    engine.startWithScene(scenes::packageScene(kFolder));
    ScriptRunner runner(engine);
    registerCameraSteps(runner, engine);
    std::istringstream script("frames 6\nwait 2.3\ncamera page " + std::string(kPage) +
                              "\nframes 30\n");
    if (runner.run(script, "ar-frame") != 0) {
        std::fprintf(stderr, "ar_frame: %s\n", runner.error().c_str());
        return 1;
    }
    auto* player = engine.find("ARVideoPlayer")->getComponent<VideoPlayer>();
    if (!player || player->state() != VideoState::Playing) {
        std::fprintf(stderr, "ar_frame: the page's video does not play\n");
        return 1;
    }

    ScreenSurface screen(log, {config.roots.assetRoot});
    double drawing = 0;
    engine.setDrawCallback([&] {
        const double start = cpuMs();
        screen.draw(engine, {.ar = trackedArView(engine)});
        drawing = cpuMs() - start;
    });
    std::vector<double> frames, draws, pages;
    for (int i = 0; i < kFrames; ++i) {
        const double start = cpuMs();
        engine.runFrame();
        frames.push_back(cpuMs() - start);
        draws.push_back(drawing);
        pages.push_back(double(trackedArView(engine).pages.size()));
    }
    engine.setDrawCallback(nullptr);
    if (quantile(pages, 0.0) < 1) {
        std::fprintf(stderr, "ar_frame: the page was lost during the run\n");
        return 1;
    }
    std::vector<double> engineOnly;
    for (int i = 0; i < kFrames; ++i) {
        const double start = cpuMs();
        engine.runFrame();
        engineOnly.push_back(cpuMs() - start);
    }
    const double median = quantile(frames, 0.5), p99 = quantile(frames, 0.99);
    std::printf(
        "AR frame, one core, %d frames: median %.2f ms, p99 %.2f ms; drawing median %.2f ms"
        ", p99 %.2f ms; the same frames without drawing: median %.2f ms (ratio %.2f)\n",
        kFrames, median, p99, quantile(draws, 0.5), quantile(draws, 0.99),
        quantile(engineOnly, 0.5), median / quantile(engineOnly, 0.5));
    bench::report("AR frame median (1080x1920, 720p video, one core)", median, "ms", 10);
    bench::report("AR frame p99", p99, "ms", 16);
    return 0;
}
