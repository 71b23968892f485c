// Installing a 400 MB package from memory with DownLoadCtrl::ExtractZipFile, against
// `bsdtar -xf` and `unzip -o -q` of the same archive, each into a fresh folder, side by side in
// one run as time ratios; and the peak memory each needs above the archive itself.
//
// The package mixes stored incompressible entries (the videos and sounds) with deflated
// text-like ones (dataset and lesson files), as brisklet-pack makes them. The archive file lies
// in /dev/shm; the folders are made under $BRISKLET_BENCH_DIR (default /tmp), on the device
// whose writing speed counts.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "app/Config.h"
#include "app/StoragePaths.h"
#include "packages/DownLoadCtrl.h"
#include "platform/engine/Engine.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/storage/PosixStorage.h"
#include "platform/storage/PreferenceFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisklet;

const std::string kArchive = "/dev/shm/brisklet-install-" + std::to_string(::getpid()) + ".zip";
const fs::path kWork =
    fs::path(std::getenv("BRISKLET_BENCH_DIR") ? std::getenv("BRISKLET_BENCH_DIR") : "/tmp") /
    ("brisklet-install-" + std::to_string(::getpid()));
std::vector<std::uint8_t> archiveBytes;
std::size_t entryCount = 0;
std::string fileList;  // the package's packaged file list: every entry with its size

std::string entryData(std::mt19937_64& random, std::size_t size, bool text) {
    static const char* words[] = {"<target name=\"P0101v1\" ", "size=\"0.21 0.297\"/>\n",
                                  "{\"Sentences\":[",          "{\"MtcBegin\": 1200, ",
                                  "\"TextEn\": \"Hello!\"}, ", "lesson "};
    std::string data;
    data.reserve(size);
    while (data.size() < size) {
        if (text) {
            data += words[random() % std::size(words)];
        } else {
            const std::uint64_t word = random();
            data.append(reinterpret_cast<const char*>(&word), sizeof word);
        }
    }
    data.resize(size);
    return data;
}

// About 400 MB: 40 media files of 8 MB stored, 80 data files of 1 MB deflated.
void buildArchive() {
    std::mt19937_64 random(11);
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back("P01" + std::to_string(10 + i) + "v1.mp4",
                             entryData(random, 8 << 20, false));
    for (int i = 0; i < 80; ++i)
        entries.emplace_back("data" + std::to_string(i) + ".json",
                             entryData(random, 1 << 20, true));
    int error = 0;
    zip_t* archive = zip_open(kArchive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const auto index =
            static_cast<zip_uint64_t>(zip_file_add(archive, name.c_str(), source, 0));
        zip_set_file_compression(archive, index,
                                 name.ends_with(".mp4") ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
    }
    zip_close(archive);
    entryCount = entries.size();
    nlohmann::json data = nlohmann::json::array();
    for (const auto& [name, bytes] : entries)
        data.push_back({{"name", name}, {"size", bytes.size()}});
    fileList = nlohmann::json{{"data", data}}.dump();
    std::ifstream in(kArchive, std::ios::binary);
    archiveBytes.assign(std::istreambuf_iterator<char>(in), {});
}

fs::path freshFolder(const std::string& name) {  // an empty folder under kWork
    const fs::path folder = kWork / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A package screen with one package whose folder is `kWork/data/bench`, in an engine of its own.
struct Installer {
    Log log{Log::Echo::Silent};
    Engine engine{log};
    DownLoadCtrl* ctrl = nullptr;

    Installer() {
        Config config = Config::defaults();
        config.roots.dataRoot = (kWork / "data").string();
        config.roots.assetRoot = (kWork / "assets").string();
        fs::create_directories(kWork / "assets");
        std::ofstream(kWork / "assets" / "bench.txt") << fileList;
        engine.addService(std::make_shared<Config>(config));
        Storage& storage = *engine.addService<Storage>(std::make_shared<PosixStorage>());
        engine.addService<FetchService>(std::make_shared<CurlFetchService>(log));
        engine.addService<PreferenceStore>(std::make_shared<PreferenceFile>(
            storage, paths::preferences(config.roots.dataRoot), log));
        engine.registerScene("bench", [this](Engine& e, const std::string&) {
            auto screen = ScreenObject::create("PackageScreen");
            ctrl = screen->addComponent<DownLoadCtrl>();
            ctrl->Catalogue = {
                {"Bench", "bench", "bench", static_cast<std::int64_t>(archiveBytes.size()), 400}};
            e.addRoot(screen);
        });
        engine.startWithScene("bench");
        ctrl->SetLesson(0);  // reads the packaged file list the install is checked against
        engine.runFrames(2);
    }

    // True when every entry was written and the check after writing passed.
    bool install() {
        log.clear();
        ctrl->ExtractZipFile(archiveBytes, (kWork / "data" / "bench").string() + "/");
        return ctrl->MyFileList->data->size() == entryCount && !ctrl->CheckLesson() &&
               !log.contains("Install into");
    }
};

void Install(benchmark::State& state) {
    Installer installer;
    for (auto _ : state) {
        state.PauseTiming();
        freshFolder("data");
        state.ResumeTiming();
        if (!installer.install()) {
            state.SkipWithError("the install failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archiveBytes.size()));
}

// Runs a command to its end under /usr/bin/time (a small process of its own, so the figure is
// the command's and not ours, which a direct child would inherit); its peak resident memory in
// bytes, or -1 when it failed.
long run(const std::vector<std::string>& command) {
    const std::string report = (kWork / "time.txt").string();
    std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", report};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || status != 0) return -1;
    long kilobytes = -1;
    std::ifstream(report) >> kilobytes;
    return kilobytes * 1024;
}

void Extract(benchmark::State& state, std::vector<std::string> (*command)(const fs::path&)) {
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshFolder("tool");
        state.ResumeTiming();
        peak = run(command(folder));
        if (peak < 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archiveBytes.size()));
}

std::vector<std::string> bsdtar(const fs::path& into) {
    return {"bsdtar", "-xf", kArchive, "-C", into};
}
std::vector<std::string> unzip(const fs::path& into) {
    return {"unzip", "-o", "-q", kArchive, "-d", into};
}

long statusValue(const char* key) {  // a "kB" line of /proc/self/status, in bytes
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return std::atol(line.c_str() + std::strlen(key)) * 1024;
    return -1;
}

// Peak resident memory of one install above what the process held with the archive loaded.
double installPeakAboveArchive() {
    Installer installer;
    freshFolder("data");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    const long before = statusValue("VmRSS:");
    if (!installer.install()) return -1;
    return static_cast<double>(statusValue("VmHWM:") - before) / (1 << 20);
}

}  // namespace

BENCHMARK(Install)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Extract, bsdtar, bsdtar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Extract, unzip, unzip)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    buildArchive();
    std::printf("archive: %zu bytes, %zu entries; folders under %s\n", archiveBytes.size(),
                entryCount, kWork.c_str());
    // First, while the process holds little besides the archive.
    const double peak = installPeakAboveArchive();
    benchmark::Initialize(&argc, argv);
    brisklet::bench::MeanTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.reportRatio("install of the package, against bsdtar", "Install/real_time",
                         "Extract/bsdtar/real_time", 0.9);
    const double install = reporter.seconds("Install/real_time");
    const double unzip = reporter.seconds("Extract/unzip/real_time");
    if (install > 0 && unzip > 0)
        std::printf("install / unzip time ratio: %.2f\n", install / unzip);
    brisklet::bench::report("install peak memory above the archive", peak, "MiB", 16);
    fs::remove_all(kWork);
    std::remove(kArchive.c_str());
    return 0;
}
