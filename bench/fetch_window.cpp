// Download of a 200 MB body as the app's window takes it: the fetch service pumped once per
// 30 Hz frame (the rest of each frame spent sleeping, as a frame loop waiting for its next
// tick does), against `curl -o /dev/shm/...` of the same body from the same server, as a ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "DownloadPeer.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/log/Log.h"

namespace {

constexpr auto kFrame = std::chrono::microseconds(33333);

void FetchServiceOnePumpPerFrame(benchmark::State& state) {
    brisklet::Log log(brisklet::Log::Echo::Silent);
    brisklet::CurlFetchService service(log);
    for (auto _ : state) {
        auto fetch = service.get(bench::server->url());
        auto nextFrame = std::chrono::steady_clock::now();
        for (;;) {
            service.pump(1.0 / 30);
            if (fetch->isDone()) break;
            nextFrame += kFrame;
            std::this_thread::sleep_until(nextFrame);
        }
        if (fetch->receivedBytes() != static_cast<std::int64_t>(bench::kBodySize)) {
            state.SkipWithError(("short download: " + fetch->error()).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::kBodySize));
}

}  // namespace

BENCHMARK(FetchServiceOnePumpPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(bench::CurlToShm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    bench::BodyFile bodyFile;
    bench::BodyServer bodyServer;
    bench::server = &bodyServer;
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter("FetchServiceOnePumpPerFrame", "bench::CurlToShm");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("download in the window (one pump per frame)");
    return 0;
}
