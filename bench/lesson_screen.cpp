// One frame of a lesson video screen while its video plays: the screen's controller, the list
// layout and every sentence row, against the 33.3 ms budget of a 30 fps frame (goal: under 1 %
// with 500 rows). The sentences are 40 ms long, so nearly every frame a new row becomes
// current, writes the caption and scrolls the list. The picture itself is not decoded (its
// surface is hidden): bench_video_decode measures that. The argument is the number of rows; 0
// gives the cost of the engine and the screen alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../tests/platform/video/TestMedia.h"
#include "BenchReport.h"
#include "front/App.h"
#include "lesson/AR_SubCtrl.h"
#include "platform/nodes/VideoPlayer.h"
#include "platform/render/ScreenSurface.h"
#include "scenes/LessonVideoScreen.h"
#include "scenes/UiKit.h"

namespace {

using namespace brisklet;
constexpr double kFrameBudgetSeconds = 1.0 / 30;

std::string lessonOf(int sentences) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < sentences; ++i)
        list.push_back({{"Id", i},
                        {"TitleEn", i % 7 == 0 ? "Part " + std::to_string(i) : ""},
                        {"TextEn", "Sentence number " + std::to_string(i) + "\nof the lesson."},
                        {"TextCht", "第" + std::to_string(i) + "句。"},
                        {"MtcBegin", i * 40},
                        {"MtcEnd", i * 40 + 40}});
    nlohmann::json module = {{"Sentences", list}};
    return nlohmann::json{{"Modules", nlohmann::json::array({module})}}.dump();
}

// CPU time of the process, in milliseconds: the machine may be shared, and waiting for a core
// is not the app's cost.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The lesson screen of `sentences` rows over a playing 30 s video, in a whole headless app.
struct LessonScreen {
    test::TempFolder folder;
    Log log{Log::Echo::Silent};
    std::unique_ptr<App> app;
    LessonVideoScreen screen;
    std::string error;
    double openMs = 0;  // scene build until the rows are made

    explicit LessonScreen(int sentences) {
        Config config = Config::defaults();
        config.roots = {(folder.path() / "data").string(), (folder.path() / "assets").string(),
                        (folder.path() / "app").string()};
        std::filesystem::create_directories(config.roots.assetRoot);
        std::ofstream(config.roots.assetRoot + "/lesson.json") << lessonOf(sentences);
        const std::string video = (folder.path() / "lesson.mp4").string();
        if (test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                              "-f", "lavfi", "-i", "color=c=gray:s=32x32:r=10:d=30", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p", video}) != 0) {
            error = "ffmpeg could not make the video";
            return;
        }
        app = std::make_unique<App>(config, App::Front::Headless, log);
        Engine& engine = app->engine();
        engine.registerScene("bench", [&](Engine& e, const std::string&) {
            auto canvas = ui::canvas("Canvas");
            screen = buildLessonVideoScreen(*canvas, "lesson.json");
            e.addRoot(canvas);
        });
        const double start = cpuMs();
        engine.startWithScene("bench");
        for (int i = 0; i < 30 && rows().size() != static_cast<std::size_t>(sentences); ++i)
            engine.runFrame();
        openMs = cpuMs() - start;
        if (static_cast<int>(rows().size()) != sentences) {
            error = "the rows were not made";
            return;
        }
        engine.runFrames(2);
        screen.root->find("UIVideo")->hide();
        screen.player->load("file://" + video);
        engine.runFrame();
        if (Result<> played = screen.player->play(); !played) error = played.error();
    }
    std::vector<AR_SubCtrl*> rows() const {
        if (!screen.root) return {};
        return screen.root->find("UILessonField/Viewport/Content")
            ->getComponentsInChildren<AR_SubCtrl>();
    }
    double frameMs() {
        // From 0 again; the player is in the live scene, so play cannot fail.
        if (screen.player->state() == VideoState::End) (void)screen.player->play();
        const double start = cpuMs();
        app->engine().runFrame();
        return cpuMs() - start;
    }
};

void lessonScreenFrame(benchmark::State& state) {
    LessonScreen lesson(static_cast<int>(state.range(0)));
    if (!lesson.error.empty()) return state.SkipWithError(lesson.error.c_str());
    double ms = 0;
    for (auto _ : state) ms += lesson.frameMs();
    const double frame = ms / 1000 / static_cast<double>(state.iterations());
    state.counters["budget%"] = 100 * frame / kFrameBudgetSeconds;
}
BENCHMARK(lessonScreenFrame)->Arg(0)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Frame and drawing of the whole screen, as the window shows it; goals are given per size.
void lessonScreenDrawn(benchmark::State& state) {
    const int sentences = static_cast<int>(state.range(0));
    LessonScreen lesson(sentences);
    if (!lesson.error.empty()) return state.SkipWithError(lesson.error.c_str());
    ScreenSurface surface(lesson.log, {});
    Engine& engine = lesson.app->engine();
    const double start = cpuMs();
    surface.draw(engine);
    const double first = cpuMs() - start;
    engine.setDrawCallback([&] { surface.draw(engine); });
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(lesson.frameMs());
    engine.setDrawCallback(nullptr);
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["first_draw_ms"] = first;
    state.counters["median_ms"] = median;
    state.counters["open_ms"] = lesson.openMs + first;
    const std::string rows = std::to_string(sentences) + " rows";
    if (sentences >= 50000) {
        bench::report("lesson of " + rows + ": opening", lesson.openMs + first, "ms", 1000);
        bench::report("lesson of " + rows + ": frame + drawing", median, "ms", 33.3);
    } else {
        bench::report("lesson screen " + rows + ": frame + drawing", median, "ms", 8);
        bench::report("lesson screen " + rows + ": first drawing", first, "ms", 33);
    }
}
BENCHMARK(lessonScreenDrawn)->Arg(5000)->Arg(50000)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
