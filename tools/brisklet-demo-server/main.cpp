// brisklet-demo-server: the local learning platform and content servers for the app's demo and
// tests. "serve" runs them until SIGINT or SIGTERM; "add-account" adds an account to a file.

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "server/DemoServer.h"

namespace {

using brisklet::AccountStore;
using brisklet::DemoServer;
using brisklet::ServerConfig;

// Echo stays off for as long as this lives, when standard input is a terminal.
class HiddenInput {
public:
    HiddenInput() : m_active(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_active) {
            auto quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
            std::cerr << "Password: " << std::flush;
        }
    }
    ~HiddenInput() {
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
            std::cerr << '\n';
        }
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios m_saved{};
    bool m_active;
};

std::optional<std::string> readPassword(const std::string& environmentVariable) {
    if (!environmentVariable.empty()) {
        const char* value = std::getenv(environmentVariable.c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }
    const HiddenInput hidden;
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

int addAccount(const std::string& file, const std::string& userName,
               const std::string& passwordVariable, int iterations) {
    const auto password = readPassword(passwordVariable);
    if (!password) {
        std::cerr << "brisklet-demo-server: no password given (standard input was empty or the "
                     "environment variable is not set)\n";
        return 1;
    }
    auto store = AccountStore::load(file, AccountStore::MissingFile::Empty);
    const bool existed = store.contains(userName);
    store.setPassword(userName, *password, iterations);
    store.save(file);
    std::cout << (existed ? "updated the password of " : "added ") << userName << " in " << file
              << '\n';
    return 0;
}

int serve(ServerConfig config) {
    // Signals are taken by one watcher thread (blocked everywhere else, so the server's worker
    // threads inherit the mask); a stop is never done inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (!config.host.starts_with("127.") && config.host != "::1" && config.host != "localhost") {
        std::cerr << "brisklet-demo-server: warning: " << config.host
                  << " is not a loopback address; the demo platform is reachable from outside\n";
    }
    DemoServer server(std::move(config));
    server.bind();
    std::cout << "listening on " << server.baseAddress() << std::endl;

    std::atomic<bool> signalled = false;
    std::thread watcher([&] {
        int number = 0;
        sigwait(&signals, &number);
        signalled = true;
        server.stop();
    });
    const bool ok = server.serve();
    if (!signalled) {
        pthread_kill(watcher.native_handle(), SIGTERM);  // the listener ended by itself
    }
    watcher.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Brisklet AR's local learning platform and content servers"};
    app.require_subcommand(1);

    ServerConfig config;
    std::string contentFolder;
    int tokenSeconds = 60;
    bool control = false;
    bool quiet = false;
    auto* serveCommand = app.add_subcommand("serve", "serve the platform and both content servers");
    serveCommand->add_option("--host", config.host, "address to listen on")->capture_default_str();
    serveCommand->add_option("--port", config.port, "port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serveCommand->add_option("--accounts", config.accountsFile, "accounts file (see add-account)")
        ->check(CLI::ExistingFile);
    auto* global =
        serveCommand
            ->add_option("--global-dir", config.content.global, "folder served under /arapp/")
            ->check(CLI::ExistingDirectory);
    auto* china =
        serveCommand
            ->add_option("--china-dir", config.content.china, "folder served under /Velderpak/")
            ->check(CLI::ExistingDirectory);
    serveCommand
        ->add_option("--content-dir", contentFolder, "one folder served under both addresses")
        ->check(CLI::ExistingDirectory)
        ->excludes(global, china);
    serveCommand
        ->add_option("--temporary-token-lifetime", tokenSeconds,
                     "seconds a temporary token stays valid")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    serveCommand->add_flag("--control", control,
                           "answer GET/PUT /_demo/faults (loopback peers only)");
    serveCommand->add_option("--slow", config.faults.slowBytesPerSecond,
                             "send package bodies at this many bytes per second");
    serveCommand->add_flag("--drop-halfway", config.faults.dropHalfway,
                           "close the connection half-way through package bodies");
    serveCommand->add_option("--length-offset", config.faults.lengthOffset,
                             "announce package lengths this many bytes off");
    serveCommand->add_flag("--not-found", config.faults.notFound,
                           "answer 404 to everything but the control endpoint");
    serveCommand->add_flag("--quiet", quiet, "no access log on standard error");

    std::string accountsFile;
    std::string userName;
    std::string passwordVariable;
    int iterations = AccountStore::defaultIterations;
    auto* addCommand = app.add_subcommand(
        "add-account",
        "add an account, or set its password; the password is read from standard input "
        "unless --password-env names a variable that holds it");
    addCommand->add_option("--accounts", accountsFile, "accounts file (created if missing)")
        ->required();
    addCommand->add_option("--user", userName, "account name")->required();
    addCommand->add_option("--password-env", passwordVariable,
                           "name of the environment variable that holds the password");
    addCommand->add_option("--iterations", iterations, "PBKDF2 iteration count")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();

    CLI11_PARSE(app, argc, argv);

    try {
        if (addCommand->parsed()) {
            return addAccount(accountsFile, userName, passwordVariable, iterations);
        }
        if (!contentFolder.empty()) {
            config.content = {contentFolder, contentFolder};
        }
        config.temporaryTokenLifetime = std::chrono::seconds(tokenSeconds);
        config.control = control ? brisklet::ControlEndpoint::On : brisklet::ControlEndpoint::Off;
        config.accessLog = quiet ? nullptr : &std::cerr;
        return serve(std::move(config));
    } catch (const std::exception& error) {
        std::cerr << "brisklet-demo-server: " << error.what() << '\n';
        return 1;
    }
}
