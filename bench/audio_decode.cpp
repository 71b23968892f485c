// Decoding a 60 s MP3 held in memory into a clip (stereo float) through decodeAudioClip,
// against `ffmpeg -i FILE -f null -` on the same file in the same run, both as CPU time (the
// machine may be shared). The ffmpeg figure is its decoding alone: the same command on a 0.1 s
// file, run beside it, gives the cost of starting the program, which is taken off. The argument is
// the MP3's sample rate; the clip keeps it (the mixer resamples as it plays).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

#include "../tests/platform/video/TestMedia.h"
#include "BenchReport.h"
#include "platform/audio/AudioClip.h"

namespace {

using namespace brisklet;

std::string lessonSound(int rate, const std::string& seconds = "60") {
    static const test::TempFolder folder;
    const std::string file =
        (folder.path() / ("lesson" + std::to_string(rate) + "-" + seconds + ".mp3")).string();
    if (std::filesystem::exists(file)) return file;
    // A chord with a little noise, so the encoder has something to spend bits on.
    const std::string source =
        "aevalsrc=0.3*sin(440*2*PI*t)+0.2*sin(659*2*PI*t)+0.05*random(0)"
        ":s=" +
        std::to_string(rate) + ":d=" + seconds;
    const int rc = test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                     "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-c:a",
                                     "libmp3lame", "-b:a", "128k", file});
    if (rc != 0) throw std::runtime_error("ffmpeg could not make the benchmark sound");
    return file;
}

// CPU seconds (user and system) of this process, or of its finished children.
double cpuSeconds(int who) {
    rusage r{};
    getrusage(who, &r);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// CPU seconds `ffmpeg -i FILE -f null -` takes, -1 when it fails.
double ffmpegSeconds(const std::string& file) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    if (test::runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", file,
                          "-f", "null", "-"}) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

void audioClipAgainstFfmpeg(benchmark::State& state) {
    const std::string path = lessonSound(static_cast<int>(state.range(0)));
    const std::string blip = lessonSound(static_cast<int>(state.range(0)), "0.1");
    const auto bytes = test::readBytes(path);
    double ours = 0, theirs = 0;
    float length = 0;
    for (auto _ : state) {
        const double start = cpuSeconds(RUSAGE_SELF);
        const Result<AudioClip> clip =
            decodeAudioClip(bytes, path, ClipSpace::Flat, ClipLoading::Decoded);
        const double elapsed = cpuSeconds(RUSAGE_SELF) - start;
        state.SetIterationTime(elapsed);
        ours += elapsed;
        if (!clip) state.SkipWithError(clip.error().c_str());
        length = clip ? clip->length() : 0.0f;

        const double whole = ffmpegSeconds(path), launch = ffmpegSeconds(blip);
        if (whole < 0 || launch < 0) state.SkipWithError("ffmpeg failed");
        theirs += std::max(whole - launch, 1e-3);
    }
    if (length < 59.0f) state.SkipWithError("the clip is too short");
    const auto n = static_cast<double>(state.iterations());
    state.counters["clip_seconds"] = length;
    state.counters["ours_ms"] = ours * 1000 / n;
    state.counters["ffmpeg_ms"] = theirs * 1000 / n;
    state.counters["ratio"] = ours / theirs;
    bench::report("MP3 decode, " + std::to_string(state.range(0)) + " Hz file, against ffmpeg",
                  ours / theirs, "x", 1.0);
}

BENCHMARK(audioClipAgainstFfmpeg)
    ->Arg(44100)
    ->Arg(48000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
