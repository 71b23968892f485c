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
#include <thread>

#include "server/DemoServer.h"

namespace {

using brisklet::AccountStore;
using brisklet::DemoServer;
using brisklet::Error;
using brisklet::Result;
using brisklet::ServerConfig;

// Echo stays off for as long as this lives, when standard input is a terminal.
class HiddenInput {
public:
    // isatty is asked first, so with a pipe or a file as input nothing is saved, changed or
    // prompted for. If tcgetattr fails, the terminal is left alone too, because there would be no
    // settings to put back.
    HiddenInput() : m_active(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_active) {
            auto quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also drops input typed but not yet read, so text echoed before the prompt
            // does not become part of the password.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
            // The prompt goes to standard error, which keeps standard output for the command's
            // result.
            std::cerr << "Password: " << std::flush;
        }
    }
    ~HiddenInput() {
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
            // The Enter that ended the password was not echoed, so the cursor is still on the
            // prompt's line; this moves it to the next one.
            std::cerr << '\n';
        }
    }
    // A copy's destructor would restore the terminal a second time, possibly while the other
    // object still needs echo off.
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    // Must stay declared before m_active: members are initialised in declaration order, and
    // m_active's initialiser fills this one through tcgetattr. The other way round, the {} would
    // wipe the saved settings.
    termios m_saved{};
    bool m_active;
};

// Takes the password from the named environment variable, or from one line of standard input when
// no name is given. A named variable that is unset is an error and does not fall back to standard
// input. An empty password, from a variable set to nothing or a blank line, passes through here
// and is refused by AccountStore::setPassword.
Result<std::string> readPassword(const std::string& environmentVariable) {
    const Error none{
        "no password given (standard input was empty or the environment variable is not set)"};
    if (!environmentVariable.empty()) {
        const char* value = std::getenv(environmentVariable.c_str());
        if (value == nullptr) {
            return none;
        }
        return std::string(value);
    }
    // Lives until the function returns, so echo comes back on the path without a line as well.
    const HiddenInput hidden;
    std::string line;
    if (!std::getline(std::cin, line)) {
        return none;
    }
    // getline removes only the '\n'; a line piped in with CRLF endings would otherwise leave '\r'
    // as the last character of the password.
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

struct AccountArguments {
    std::string accountsFile;
    std::string userName;
    std::string passwordVariable;
    int iterations = AccountStore::defaultIterations;
};

// Loads the whole file, changes one account in memory and writes everything back. The file is
// touched only by the last step, so a missing password or an unreadable file leaves it as it was.
Result<> addAccount(const AccountArguments& arguments) {
    TRY(const std::string password, readPassword(arguments.passwordVariable));
    TRY(AccountStore store,
        AccountStore::load(arguments.accountsFile, AccountStore::MissingFile::Empty));
    // Asked before setPassword, which creates the entry; afterwards the answer would be true for
    // new accounts too.
    const bool existed = store.contains(arguments.userName);
    TRY_VOID(store.setPassword(arguments.userName, password, arguments.iterations));
    TRY_VOID(store.save(arguments.accountsFile));
    std::cout << (existed ? "updated the password of " : "added ") << arguments.userName << " in "
              << arguments.accountsFile << '\n';
    return {};
}

// Runs the server on the calling thread while a second thread waits for a signal to stop it. The
// order matters: block the signals, create the server, bind, report the address, start the
// watcher, then serve.
Result<> serve(ServerConfig config) {
    // Signals are taken by one watcher thread (blocked everywhere else, so the server's worker
    // threads inherit the mask); a stop is never done inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the peer has closed then fails with an error in that write instead
    // of ending the process.
    signal(SIGPIPE, SIG_IGN);

    if (!config.host.starts_with("127.") && config.host != "::1" && config.host != "localhost") {
        std::cerr << "brisklet-demo-server: warning: " << config.host
                  << " is not a loopback address; the demo platform is reachable from outside\n";
    }
    TRY(const std::unique_ptr<DemoServer> made, DemoServer::create(std::move(config)));
    DemoServer& server = *made;
    TRY_VOID(server.bind());
    // Printed once bind has succeeded, and flushed by endl, so a script reading this output
    // through a pipe gets the line while the server is running.
    std::cout << "listening on " << server.baseAddress() << std::endl;

    std::atomic<bool> signalled = false;
    std::thread watcher([&] {
        int number = 0;
        sigwait(&signals, &number);
        // Set before stop(), so that when serve() returns because of that stop, the check below
        // already sees true and sends no second signal.
        signalled = true;
        server.stop();
    });
    const bool ok = server.serve();
    if (!signalled) {
        // The listener ended by itself: wake the watcher, whose sigwait takes the blocked signal.
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(watcher.native_handle(), SIGTERM);
    }
    // The thread uses server, signals and signalled by reference, so it must have ended before
    // they go out of scope; destroying a thread that is still joinable would also terminate the
    // program.
    watcher.join();
    if (!ok) {
        return Error{"the listener stopped by itself"};
    }
    return {};
}

// The command line's values for serve: config's fields are filled directly, while the others need
// converting and wait for finish().
struct ServeArguments {
    ServerConfig config;
    std::string contentFolder;
    int tokenSeconds = 60;
    bool control = false;
    bool quiet = false;

    // Callable only on an rvalue, because it moves config out and leaves this object spent. A
    // content folder is used for both addresses and replaces both entries; without one, the two
    // separate folders stay as they were given.
    ServerConfig finish() && {
        if (!contentFolder.empty()) {
            config.content = {contentFolder, contentFolder};
        }
        config.temporaryTokenLifetime = std::chrono::seconds(tokenSeconds);
        config.control = control ? brisklet::ControlEndpoint::On : brisklet::ControlEndpoint::Off;
        config.accessLog = quiet ? nullptr : &std::cerr;
        return std::move(config);
    }
};

// The options hold references into arguments, which must therefore outlive the parsing. Defaults
// shown in the help are the values the fields have at this moment.
CLI::App* addServeCommand(CLI::App& app, ServeArguments& arguments) {
    auto& config = arguments.config;
    auto* command = app.add_subcommand("serve", "serve the platform and both content servers");
    command->add_option("--host", config.host, "address to listen on")->capture_default_str();
    command->add_option("--port", config.port, "port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    command->add_option("--accounts", config.accountsFile, "accounts file (see add-account)")
        ->check(CLI::ExistingFile);
    auto* global =
        command->add_option("--global-dir", config.content.global, "folder served under /arapp/")
            ->check(CLI::ExistingDirectory);
    auto* china =
        command->add_option("--china-dir", config.content.china, "folder served under /Velderpak/")
            ->check(CLI::ExistingDirectory);
    command->add_option("--web-dir", config.webApp, "the browser app's files, served under /app/")
        ->check(CLI::ExistingDirectory);
    command->add_option("--content-dir", arguments.contentFolder, "one folder for both addresses")
        ->check(CLI::ExistingDirectory)
        ->excludes(global, china);
    command
        ->add_option("--temporary-token-lifetime", arguments.tokenSeconds,
                     "seconds a temporary token stays valid")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    command->add_flag("--control", arguments.control,
                      "answer GET/PUT /_demo/faults (loopback peers only)");
    command->add_option("--slow", config.faults.slowBytesPerSecond,
                        "send package bodies at this many bytes per second");
    command->add_flag("--drop-halfway", config.faults.dropHalfway,
                      "close the connection half-way through package bodies");
    command->add_option("--length-offset", config.faults.lengthOffset,
                        "announce package lengths this many bytes off");
    command->add_flag("--not-found", config.faults.notFound,
                      "answer 404 to everything but the control endpoint");
    command->add_flag("--quiet", arguments.quiet, "no access log on standard error");
    return command;
}

// As with serve, the options write straight into arguments, which has to live until parsing is
// done.
CLI::App* addAccountCommand(CLI::App& app, AccountArguments& arguments) {
    auto* command = app.add_subcommand(
        "add-account",
        "add an account, or set its password; the password is read from standard input "
        "unless --password-env names a variable that holds it");
    command->add_option("--accounts", arguments.accountsFile, "accounts file (created if missing)")
        ->required();
    command->add_option("--user", arguments.userName, "account name")->required();
    command->add_option("--password-env", arguments.passwordVariable,
                        "name of the environment variable that holds the password");
    command->add_option("--iterations", arguments.iterations, "PBKDF2 iteration count")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Brisklet AR's local learning platform and content servers"};
    app.require_subcommand(1);
    ServeArguments serveArguments;
    AccountArguments accountArguments;
    addServeCommand(app, serveArguments);
    auto* accountCommand = addAccountCommand(app, accountArguments);
    // Returns from main by itself after a usage error or a request for help, so the code below
    // runs only with a complete command line.
    CLI11_PARSE(app, argc, argv);

    // One subcommand is required, so when it is not add-account it is serve.
    const Result<> done = accountCommand->parsed() ? addAccount(accountArguments)
                                                   : serve(std::move(serveArguments).finish());
    if (!done.ok()) {
        std::cerr << "brisklet-demo-server: " << done.error() << '\n';
        return 1;
    }
    return 0;
}
