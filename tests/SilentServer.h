#pragma once
// A server on 127.0.0.1 and a free port that accepts every connection and never sends a byte,
// holding the connections open until it is destroyed.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Loopback.h"

namespace brisklet::test {

class SilentServer {
public:
    SilentServer() {
        m_listener = bindLoopback(m_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd ready{m_listener, POLLIN, 0};
                if (::poll(&ready, 1, 50) != 1) continue;
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) m_clients.push_back(client);
            }
        });
    }
    ~SilentServer() {
        m_stop = true;
        m_thread.join();
        for (int client : m_clients) ::close(client);
        ::close(m_listener);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::vector<int> m_clients;  // the server thread's own
    std::thread m_thread;
};

}  // namespace brisklet::test
