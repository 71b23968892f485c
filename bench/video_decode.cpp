// Decoding a 60 s 1280x720 H.264 lesson video to RGBA textures through VideoDecoder, against
// `ffmpeg -threads 1 -i FILE -pix_fmt rgba -f null -` on the same file in the same run.
// Counters: milliseconds per frame for both, their ratio (ours / ffmpeg), and the share of one
// core that a 30 fps video costs. The argument is the decoder's codec thread count.

#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/platform/video/TestMedia.h"
#include "platform/video/VideoDecoder.h"

namespace {

using namespace brisklet;
using Clock = std::chrono::steady_clock;
constexpr int kSeconds = 60;
constexpr int kFps = 30;

const std::string& lessonVideo() {
    static const test::TempFolder folder;
    static const std::string path = [] {
        const std::string file = (folder.path() / "lesson720.mp4").string();
        const std::string source = "testsrc2=size=1280x720:rate=" + std::to_string(kFps) +
                                   ":duration=" + std::to_string(kSeconds);
        const int rc = test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                         "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264",
                                         "-preset", "veryfast", "-pix_fmt", "yuv420p", file});
        if (rc != 0) throw std::runtime_error("ffmpeg could not make the benchmark video");
        return file;
    }();
    return path;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Plays the whole video as a 30 fps player would, one position per frame: the first whole
// millisecond of each frame, so every frame is converted, as ffmpeg converts every frame.
int playThrough(const std::string& path, int threads, Texture& texture) {
    VideoDecoder decoder;
    if (Result<> opened = decoder.open(path, threads); !opened)
        throw std::runtime_error(opened.error());
    int pictures = 0;
    for (int frame = 0; frame < kSeconds * kFps; ++frame) {
        const Result<Decoded> r = decoder.decodeAt((frame * 1000 + kFps - 1) / kFps, texture);
        if (!r) throw std::runtime_error(r.error());
        if (*r == Decoded::NewPicture) ++pictures;
    }
    return pictures;
}

void videoDecoderAgainstFfmpeg(benchmark::State& state) {
    const std::string& path = lessonVideo();
    const int threads = static_cast<int>(state.range(0));
    Texture texture;
    double ours = 0, theirs = 0;
    int pictures = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        pictures = playThrough(path, threads, texture);
        const double elapsed = secondsSince(start);
        state.SetIterationTime(elapsed);
        ours += elapsed;

        const auto ffmpegStart = Clock::now();
        if (test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                              "-threads", "1", "-i", path, "-pix_fmt", "rgba", "-f", "null",
                              "-"}) != 0)
            state.SkipWithError("ffmpeg failed");
        theirs += secondsSince(ffmpegStart);
    }
    const double n = static_cast<double>(state.iterations()) * pictures;
    state.counters["frames"] = pictures;
    state.counters["ours_ms_per_frame"] = ours * 1000 / n;
    state.counters["ffmpeg_ms_per_frame"] = theirs * 1000 / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["core_at_30fps"] = ours / n * kFps;
}

BENCHMARK(videoDecoderAgainstFfmpeg)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
