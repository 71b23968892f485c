// How long a learner waits for a login and for a package while 500 slow clients hold
// connections: the brisklet-demo-server executable (platform and content), and nginx with the
// configuration scripts/nginx-content-config writes (content), each under a crowd from fifty
// addresses (tests/SlowClients.h), half trickling their headers and half their bodies. The
// requests go through the app's fetch service, as the app sends them; the figure is the slowest
// of ten, against the goal of 2 s.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "CommandRun.h"
#include "Loopback.h"
#include "SlowClients.h"
#include "platform/fetch/CurlFetchService.h"
#include "platform/log/Log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brisklet;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 10;
constexpr double kGoalSeconds = 2.0;
const fs::path kWork = fs::temp_directory_path() / ("brisklet-slow-" + std::to_string(::getpid()));

// A child process, its standard output readable; stopped with `stopSignal` at the end.
class Child {
public:
    Child(std::vector<std::string> arguments, int stopSignal) : m_stopSignal(stopSignal) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        m_output = output[0];
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, m_stopSignal);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) ::close(m_output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::string readLine() const { return test::readLine(m_output); }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_stopSignal;
};

int run(const std::string& command) { return std::system(command.c_str()); }

bool listening(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = test::loopbackAddress(port);
    const bool up =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return up;
}

// The slowest of kSamples requests, one every half second, in seconds; a failed one counts as
// the fetch's whole patience.
double slowest(CurlFetchService& fetches, const std::function<FetchRequest()>& request,
               const std::function<bool(const Fetch&)>& good) {
    double worst = 0;
    for (int i = 0; i < kSamples; ++i) {
        const auto start = Clock::now();
        auto fetch = fetches.request(request());
        while (!fetch->isDone()) {
            fetches.waitForActivity(std::chrono::milliseconds(5));
            fetches.pump(0);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!good(*fetch)) {
            std::fprintf(stderr, "slow_clients: %s failed: %s\n", fetch->url().c_str(),
                         fetch->error().c_str());
            seconds = std::max(seconds, 30.0);
        }
        worst = std::max(worst, seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return worst;
}

// While 500 slow clients trickle into `port` (their bodies to `bodyPath`): `alsoMeasure`, then
// the slowest of kSamples requests for the package of `size` bytes at `base`, in seconds.
double packageUnderCrowd(CurlFetchService& fetches, const std::string& base, int port,
                         const std::string& bodyPath, std::size_t size,
                         const std::function<void()>& alsoMeasure = {}) {
    test::SlowClients::Crowd crowd;
    crowd.headersPath = "/arapp/book1.zip";
    crowd.bodyPath = bodyPath;
    test::SlowClients clients(port, crowd);
    clients.waitUntilConnected(std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the server meets the whole crowd
    if (alsoMeasure) alsoMeasure();
    return slowest(
        fetches,
        [&] {
            return FetchRequest{"GET", base + "/arapp/book1.zip", {}, {}};
        },
        [&](const Fetch& f) { return f.error().empty() && f.bytes().size() == size; });
}

}  // namespace

int main() {
    const std::string package(2 << 20, 'p');
    fs::create_directories(kWork / "content");
    std::ofstream(kWork / "content" / "book1.zip", std::ios::binary) << package;
    ::setenv("BRISKLET_BENCH_PASSWORD", "bench-secret", 1);
    const std::string server =
        BRISKLET_BINARY_DIR "/tools/brisklet-demo-server/brisklet-demo-server";
    const std::string accounts = (kWork / "accounts.json").string();
    if (run(server + " add-account --accounts " + accounts +
            " --user demo --password-env BRISKLET_BENCH_PASSWORD --iterations 1000 >/dev/null") !=
        0) {
        std::fprintf(stderr, "slow_clients: cannot make the account\n");
        return 1;
    }
    Log log(Log::Echo::Silent);
    CurlFetchService fetches(log);
    {
        Child demo({server, "serve", "--port", "0", "--accounts", accounts, "--content-dir",
                    (kWork / "content").string(), "--quiet"},
                   SIGTERM);
        const std::string line = demo.readLine();
        const std::string base = line.substr(line.find("http://"));
        const int port = std::stoi(base.substr(base.rfind(':') + 1));
        double login = 0;
        const double zip =
            packageUnderCrowd(fetches, base, port, "/Quillmere/Account/LogIn", package.size(), [&] {
                login = slowest(
                    fetches,
                    [&] {
                        return FetchRequest{"POST",
                                            base + "/Quillmere/Account/LogIn",
                                            {{"X-HTTP-Method-Override", "POST"}},
                                            "username=demo&password=bench-secret"};
                    },
                    [](const Fetch& f) { return f.status() == 200; });
            });
        bench::report("demo server login under 500 slow clients (slowest of 10)", login, "s",
                      kGoalSeconds);
        bench::report("demo server 2 MiB package under 500 slow clients (slowest of 10)", zip, "s",
                      kGoalSeconds);
    }
    {
        const int port = test::freeLoopbackPort();
        const fs::path folder = kWork / "nginx";
        fs::create_directories(folder / "temp");
        run(BRISKLET_SOURCE_DIR "/scripts/nginx-content-config --listen 127.0.0.1:" +
            std::to_string(port) + " --global " + (kWork / "content").string() + " --china " +
            (kWork / "content").string() + " --run " + folder.string() + " > " +
            (folder / "nginx.conf").string());
        Child nginx({"/usr/sbin/nginx", "-p", folder.string() + "/", "-c",
                     (folder / "nginx.conf").string(), "-e", (folder / "error.log").string()},
                    SIGQUIT);
        for (int i = 0; i < 250 && !listening(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double zip = packageUnderCrowd(fetches, "http://127.0.0.1:" + std::to_string(port),
                                             port, "/arapp/book1.zip", package.size());
        bench::report("nginx 2 MiB package under 500 slow clients (slowest of 10)", zip, "s",
                      kGoalSeconds);
    }
    fs::remove_all(kWork);
    return 0;
}
