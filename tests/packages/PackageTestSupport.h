#pragma once
// Shared pieces of the package tests: temporary roots, real ZIP archives written by libzip, the
// demo content server as a child process on 127.0.0.1, and the app on the fixed clock with
// loops that wait for the network between frames and always end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "front/App.h"
#include "platform/fetch/CurlFetchService.h"

namespace brisklet::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder for one test, removed with everything in it at the end.
struct TempRoot {
    fs::path path;
    TempRoot() {
        static std::atomic<int> counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() /
               ("brisklet-packages-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++) + "-" + (info ? info->name() : "x"));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempRoot() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
};

inline void writeBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Bytes that differ from offset to offset, so a misplaced block shows.
inline std::string patterned(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed));
    return bytes;
}

struct ZipItem {
    std::string name;  // a name ending in "/" is a folder entry
    std::string data;
    zip_int32_t method = ZIP_CM_DEFLATE;
};

// A real archive, written by libzip to a file and read back. Names are stored as given.
inline Bytes makeZip(const std::vector<ZipItem>& items) {
    TempRoot scratch;
    const fs::path file = scratch.path / "archive.zip";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& item : items) {
        if (item.name.ends_with('/')) {
            EXPECT_GE(zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << item.name;
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, item.data.data(), item.data.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << item.name << ": " << zip_strerror(archive);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), item.method, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    const std::string bytes = readFileText(file);
    return toBytes(bytes);
}

// Every occurrence of `from` in the archive's bytes becomes `to` (same length): renames an
// entry in both of its headers, or changes stored data behind the checksum's back.
inline Bytes patchBytes(Bytes bytes, std::string_view from, std::string_view to) {
    EXPECT_EQ(from.size(), to.size());
    auto it = bytes.begin();
    int patched = 0;
    while ((it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end()) {
        std::copy(to.begin(), to.end(), it);
        ++patched;
    }
    EXPECT_GT(patched, 0) << from;
    return bytes;
}

// Every regular file below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) found.push_back(fs::relative(it->path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

// The brisklet-demo-server executable serving both content folders on 127.0.0.1 (a free port),
// with its misbehaviour switches reachable. Stopped with SIGTERM at the end.
class ContentServer {
public:
    ContentServer(const fs::path& globalDir, const fs::path& chinaDir) {
        const std::string executable =
            BRISKLET_BINARY_DIR "/tools/brisklet-demo-server/brisklet-demo-server";
        std::vector<std::string> arguments = {
            executable,         "serve",       "--port",          "0",         "--global-dir",
            globalDir.string(), "--china-dir", chinaDir.string(), "--control", "--quiet"};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            // Ends with the test process, even one that crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(output[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::execv(executable.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        m_output = output[0];
        if (m_pid < 0) {
            ADD_FAILURE() << "cannot start " << executable;
            return;
        }
        const std::string line = readLine(m_output);
        const std::string prefix = "listening on ";
        if (!line.starts_with(prefix)) {
            ADD_FAILURE() << "the content server did not start (is brisklet-demo-server built?) "
                          << line;
            return;
        }
        m_base = line.substr(prefix.size());
    }
    ~ContentServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    const std::string& base() const { return m_base; }  // "http://127.0.0.1:PORT"
    std::string globalServer() const { return m_base + "/arapp/"; }
    std::string chinaServer() const { return m_base + "/Velderpak/"; }

    // Replaces the misbehaviour switches ({"slowBytesPerSecond": 4000}, {} for none).
    void setFaults(const std::string& json) {
        Log log{Log::Echo::Silent};
        CurlFetchService fetches(log);
        auto put = fetches.request(
            {"PUT", m_base + "/_demo/faults", {{"Content-Type", "application/json"}}, json});
        for (int i = 0; i < 500 && !put->isDone(); ++i) {
            fetches.pump(0);
            fetches.waitForActivity(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(put->status(), 200) << put->error() << put->text();
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_base = "http://127.0.0.1:9";
};

// A configuration whose storage roots lie under `root`.
inline Config configUnder(const fs::path& root) {
    Config config = Config::defaults();
    config.roots = {(root / "data").string(), (root / "assets").string(), (root / "app").string()};
    config.globalServer = "http://127.0.0.1:9/arapp/";
    config.chinaServer = "http://127.0.0.1:9/Velderpak/";
    return config;
}

// The headless app; frames run on the fixed clock, waiting briefly for the network between
// frames so that loops over real transfers end quickly.
struct AppRun {
    Log log{Log::Echo::Silent};
    std::unique_ptr<App> app;

    explicit AppRun(Config config)
        : app(std::make_unique<App>(std::move(config), App::Front::Headless, log)) {}
    Engine& engine() { return app->engine(); }
    void frames(int count) { engine().runFrames(count); }
    // Runs frames until `done` holds; false if it still does not after `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine().runFrame();
            engine().require<FetchService>().settle(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool logged(std::string_view fragment) const { return log.contains(fragment); }
};

}  // namespace brisklet::test
