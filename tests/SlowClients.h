#pragma once
// A crowd of slow clients on loopback, as a slow-request attack sends them: each connects from
// one of a few addresses of 127.0.0.0/8 other than 127.0.0.1 and sends its request a little at
// a time, never finishing it. Half never end their headers (a header line every `pace`), half
// send whole headers announcing a body that then comes a byte every `pace`. A connection the
// server closes is opened again at once, so the crowd keeps its size. One thread drives them
// all; the destructor stops it and closes them.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace brisklet::test {

class SlowClients {
public:
    struct Crowd {
        int connections = 500;
        int addresses = 50;  // 127.0.0.2 and up, as many connections from each
        std::chrono::milliseconds pace{500};
        std::string headersPath = "/";  // where the slow headers go (GET)
        std::string bodyPath = "/";     // where the slow bodies go (POST)
    };

    SlowClients(int port, Crowd crowd) : m_port(port), m_crowd(std::move(crowd)) {
        m_thread = std::thread([this] { drive(); });
    }
    ~SlowClients() {
        m_stop = true;
        m_thread.join();
    }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    int connected() const { return m_connected; }  // open at the last pass
    int reopened() const { return m_reopened; }    // connections the server closed, opened again

    // Waits (at most `limit`) until the whole crowd is connected at once.
    bool waitUntilConnected(std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_connected < m_crowd.connections && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_connected >= m_crowd.connections;
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class Part { Headers, Body };
    struct Client {
        int fd = -1;
        bool ready = false;  // connected and its opening sent
        Clock::time_point next{};
        int sent = 0;
    };

    void drive() {
        std::vector<Client> clients(static_cast<std::size_t>(m_crowd.connections));
        while (!m_stop) {
            int connected = 0;
            const auto now = Clock::now();
            for (std::size_t i = 0; i < clients.size(); ++i) {
                step(clients[i], static_cast<int>(i), now);
                connected += clients[i].ready ? 1 : 0;
            }
            m_connected = connected;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (Client& client : clients)
            if (client.fd >= 0) ::close(client.fd);
    }

    Part partOf(int index) const { return index % 2 == 0 ? Part::Headers : Part::Body; }

    void step(Client& client, int index, Clock::time_point now) {
        if (client.fd < 0) {
            open(client, index);
            return;
        }
        if (!client.ready) {
            pollfd writable{client.fd, POLLOUT, 0};
            if (::poll(&writable, 1, 0) != 1) return;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0 || !send(client, opening(partOf(index)))) return drop(client);
            client.ready = true;
            client.next = now + m_crowd.pace;
            return;
        }
        if (now < client.next) return;
        client.next = now + m_crowd.pace;
        const std::string more = partOf(index) == Part::Headers
                                     ? "X-Slow-" + std::to_string(client.sent++) + ": 1\r\n"
                                     : std::string("u");
        if (!send(client, more)) {
            drop(client);
            ++m_reopened;
        }
    }

    std::string opening(Part part) const {
        if (part == Part::Headers) return "GET " + m_crowd.headersPath + " HTTP/1.1\r\nHost: x\r\n";
        return "POST " + m_crowd.bodyPath +
               " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: 4000\r\n\r\n";
    }

    void open(Client& client, int index) {
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + index % m_crowd.addresses);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(m_port));
        if (::bind(client.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            (::connect(client.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
             errno != EINPROGRESS))
            drop(client);
    }

    static bool send(Client& client, const std::string& bytes) {
        return ::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(bytes.size());
    }

    static void drop(Client& client) {
        ::close(client.fd);
        client = Client{};
    }

    int m_port;
    Crowd m_crowd;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_connected = 0;
    std::atomic<int> m_reopened = 0;
    std::thread m_thread;
};

}  // namespace brisklet::test
