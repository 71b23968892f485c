#pragma once
// The local learning platform and content servers in one HTTP server, on loopback by default.
// Requests are answered on the gated server's workers once they are complete (ConnectionGate.h:
// slow clients cost no worker, and one address holds a few at most); start() serves on a thread
// of its own, serve() on the caller's. Nothing secret (passwords, tokens) is ever logged.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/base/Result.h"
#include "server/ConnectionGate.h"
#include "server/ContentServer.h"
#include "server/Faults.h"
#include "server/PlatformApi.h"
#include "server/WebAppFiles.h"

namespace brisklet {

enum class ControlEndpoint { Off, On };  // "/_demo/faults", answered to loopback peers only

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8765;                     // 0: any free port
    std::filesystem::path accountsFile;  // empty: no accounts, every login fails
    ContentFolders content;
    std::filesystem::path webApp;  // the browser app's files under "/app/"; empty: none
    std::chrono::steady_clock::duration temporaryTokenLifetime = std::chrono::seconds(60);
    LoginLimits loginLimits;
    ConnectionLimits connections;  // how long a request may take, and workers per address
    ControlEndpoint control = ControlEndpoint::Off;
    Faults faults;
    std::ostream* accessLog = nullptr;  // one line per request (method, path, status); none if null
    Clock clock = [] { return std::chrono::steady_clock::now(); };
};

class DemoServer {
public:
    // A server with the accounts of the configured file (refused when it cannot be read).
    static Result<std::unique_ptr<DemoServer>> create(ServerConfig config);
    ~DemoServer();  // stops serving
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    Result<int> bind();   // binds host and port; the port
    bool serve();         // serves until stop(); false when the listener failed on its own
    Result<int> start();  // bind() and serve() on a background thread; the port
    void stop();          // stops serving, waits for running requests and the background thread

    int port() const { return m_port; }
    std::string baseAddress() const;  // "http://host:port"
    void setFaults(const Faults& faults) { m_faults.set(faults); }

private:
    DemoServer(ServerConfig config, AccountStore accounts);
    void addControlRoutes();
    void logRequest(const httplib::Request& request, const httplib::Response& response);

    ServerConfig m_config;
    FaultSwitch m_faults;
    PlatformApi m_platform;
    ContentServer m_content;
    WebAppFiles m_webApp;
    GatedServer m_server;
    std::mutex m_logMutex;
    std::thread m_thread;
    std::atomic<bool> m_serving = false;
    std::atomic<bool> m_stopRequested = false;
    int m_port = -1;
};

}  // namespace brisklet
