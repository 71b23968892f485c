// Download of a 200 MB body over loopback: the fetch service into memory against
// `curl -o /dev/shm/...` of the same body from the same server, side by side, as a ratio.
// Also reports the service's peak memory over the body size.
//
// The server is a minimal one of its own (sendfile from /dev/shm), so both clients meet the
// same, fast sender and the server's copy of the body never counts in this process's memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fetch/Fetch.h"
#include "platform/log/Log.h"

extern char** environ;

namespace {

constexpr std::size_t kBodySize = 200u << 20;
const std::string kBodyFile = "/dev/shm/brisklet-bench-body-" + std::to_string(::getpid());
const std::string kCurlOut = "/dev/shm/brisklet-bench-curl-" + std::to_string(::getpid());

// Answers every request on its connection with the whole body, then closes it.
class BodyServer {
public:
    BodyServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~BodyServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/p.zip"; }

private:
    void serve() {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            char request[4096];
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(client, request, sizeof request);
                if (got <= 0) break;
                head.append(request, static_cast<std::size_t>(got));
            }
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                "Connection: close\r\nContent-Length: " +
                std::to_string(kBodySize) + "\r\n\r\n";
            ::write(client, response.data(), response.size());
            const int body = ::open(kBodyFile.c_str(), O_RDONLY);
            off_t offset = 0;
            while (offset < static_cast<off_t>(kBodySize)) {
                if (::sendfile(client, body, &offset, kBodySize - offset) <= 0) break;
            }
            ::close(body);
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

BodyServer* server = nullptr;
double fetchSeconds = 0;
double curlSeconds = 0;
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
    brisklet::FetchService service(log);
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak-memory mark
        const std::int64_t before = statusKib("VmRSS:");
        auto fetch = service.get(server->url());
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

void CurlToShm(benchmark::State& state) {
    const std::string url = server->url();
    for (auto _ : state) {
        std::vector<std::string> words = {"curl", "-s", "-f", "-o", kCurlOut, url};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || status != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

// Keeps each case's mean wall time, so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.benchmark_name().starts_with("FetchServiceIntoMemory")) fetchSeconds = seconds;
            if (run.benchmark_name().starts_with("CurlToShm")) curlSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(FetchServiceIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(CurlToShm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    {
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 2654435761u >> 24);
        std::ofstream body(kBodyFile, std::ios::binary);
        for (std::size_t written = 0; written < kBodySize; written += block.size()) {
            body.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    BodyServer bodyServer;
    server = &bodyServer;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(kBodyFile.c_str());
    std::remove(kCurlOut.c_str());
    if (fetchSeconds > 0 && curlSeconds > 0) {
        std::printf("fetch service / curl time ratio: %.2f (goal: at most 1.00)\n",
                    fetchSeconds / curlSeconds);
        std::printf(
            "fetch service peak memory over the body: %.1f MiB (goal: at most 16)\n",
            static_cast<double>(peakExtraBytes - static_cast<std::int64_t>(kBodySize)) / (1 << 20));
    }
    return 0;
}
