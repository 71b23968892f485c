// Download of a 200 MB body over loopback: the fetch service into memory against
// `curl -o /dev/shm/...` of the same body from the same server, side by side, as a ratio.
// Also reports the service's peak memory over the body size.
//
// The body, its server and the peer are those of DownloadPeer.h.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "BenchReport.h"
#include "DownloadPeer.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/log/Log.h"

namespace {

using bench::BodyServer;
using bench::kBodySize;

std::int64_t peakExtraBytes = 0;

std::int64_t statusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) return std::stoll(line.substr(std::string_view(key).size()));
    }
    return 0;
}

void FetchServiceIntoMemory(benchmark::State& state) {
    brisklet::Log log(brisklet::Log::Echo::Silent);
    brisklet::CurlFetchService service(log);
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak-memory mark
        const std::int64_t before = statusKib("VmRSS:");
        auto fetch = service.get(bench::server->url());
        while (!fetch->isDone()) {
            service.waitForActivity(std::chrono::milliseconds(100));
            service.pump(0);
        }
        if (fetch->receivedBytes() != static_cast<std::int64_t>(kBodySize)) {
            state.SkipWithError(("short download: " + fetch->error()).c_str());
            break;
        }
        peakExtraBytes = std::max(peakExtraBytes, (statusKib("VmHWM:") - before) * 1024);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

}  // namespace

BENCHMARK(FetchServiceIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(bench::CurlToShm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    bench::BodyFile bodyFile;
    BodyServer bodyServer;
    bench::server = &bodyServer;
    benchmark::Initialize(&argc, argv);
    brisklet::bench::MeanTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string ours = "FetchServiceIntoMemory", peer = "bench::CurlToShm";
    if (reporter.seconds(ours) > 0 && reporter.seconds(peer) > 0) {
        reporter.reportRatio("fetch service, against curl", ours, peer, 1.0);
        brisklet::bench::report(
            "fetch service peak memory over the body",
            static_cast<double>(peakExtraBytes - static_cast<std::int64_t>(kBodySize)) / (1 << 20),
            "MiB", 16);
    }
    return 0;
}
