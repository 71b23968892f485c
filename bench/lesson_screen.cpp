// One frame of a lesson video screen while its video plays: the screen's controller, the list
// layout and every sentence row, against the 33.3 ms budget of a 30 fps frame (goal: under 1 %
// with 500 rows). The sentences are 40 ms long, so nearly every frame a new row becomes
// current, writes the caption and scrolls the list. The picture itself is not decoded (its
// surface is hidden): bench_video_decode measures that. The argument is the number of rows; 0
// gives the cost of the engine and the screen alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../tests/platform/video/TestMedia.h"
#include "front/App.h"
#include "lesson/AR_SubCtrl.h"
#include "platform/video/VideoPlayer.h"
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

void lessonScreenFrame(benchmark::State& state) {
    const int sentences = static_cast<int>(state.range(0));
    test::TempFolder folder;
    Config config = Config::defaults();
    config.roots = {(folder.path() / "data").string(), (folder.path() / "assets").string(),
                    (folder.path() / "app").string()};
    std::filesystem::create_directories(config.roots.assetRoot);
    std::ofstream(config.roots.assetRoot + "/lesson.json") << lessonOf(sentences);
    const std::string video = (folder.path() / "lesson.mp4").string();
    if (test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                          "lavfi", "-i", "color=c=gray:s=32x32:r=10:d=30", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", video}) != 0) {
        state.SkipWithError("ffmpeg could not make the video");
        return;
    }

    Log log(Log::Echo::Silent);
    App app(config, App::Front::Headless, log);
    Engine& engine = app.engine();
    LessonVideoScreen screen;
    engine.registerScene("bench", [&](Engine& e, const std::string&) {
        auto canvas = ui::canvas("Canvas");
        screen = buildLessonVideoScreen(*canvas, "lesson.json");
        e.addRoot(canvas);
    });
    engine.startWithScene("bench");
    engine.runFrames(4);
    const auto rows =
        screen.root->find("UILessonField/Viewport/Content")->getComponentsInChildren<AR_SubCtrl>();
    if (static_cast<int>(rows.size()) != sentences) {
        state.SkipWithError("the rows were not made");
        return;
    }
    screen.root->find("UIVideo")->hide();
    screen.player->load("file://" + video);
    engine.runFrame();
    screen.player->play();

    double seconds = 0;
    for (auto _ : state) {
        if (screen.player->state() == VideoState::End) screen.player->play();  // from 0 again
        const auto start = std::chrono::steady_clock::now();
        engine.runFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frame = seconds / static_cast<double>(state.iterations());
    state.counters["budget%"] = 100 * frame / kFrameBudgetSeconds;
}
BENCHMARK(lessonScreenFrame)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
