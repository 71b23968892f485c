#pragma once
// A real HTTP server on 127.0.0.1 and a free port, running on its own thread for one test.

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/fetch/CurlFetchService.h"

namespace brisklet::test {

class TestServer {
    std::unique_ptr<httplib::Server> m_server;  // first: `http` below refers to it

public:
    explicit TestServer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
        std::string scheme = "http")
        : m_server(std::move(server)), m_scheme(std::move(scheme)) {}
    ~TestServer() { stop(); }

    httplib::Server& http = *m_server;

    void start() {
        m_port = http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 200 && !http.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void stop() {
        http.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return m_scheme + "://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    std::string m_scheme;
    int m_port = 0;
    std::thread m_thread;
};

// Pumps until the fetch is done; bounded, so a broken transfer fails the test instead of hanging.
inline bool pumpUntilDone(CurlFetchService& service, const Fetch& fetch,
                          std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fetch.isDone() && std::chrono::steady_clock::now() < deadline) {
        service.waitForActivity(std::chrono::milliseconds(20));
        service.pump(1.0 / 30);
    }
    return fetch.isDone();
}

}  // namespace brisklet::test
