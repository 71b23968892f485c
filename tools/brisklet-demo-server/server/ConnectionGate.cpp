#include "server/ConnectionGate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/WorkerPool.h"

namespace brisklet {

namespace {

using Clock = std::chrono::steady_clock;

// Runs each task at once on the caller's thread: the listener hands a connection to the gate
// and goes back to accepting.
class AtOnce : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
};

// Whether `fd` becomes ready for `events` within `timeout` (none left: not ready).
bool waitFor(int fd, short events, Clock::duration timeout) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    if (ms <= 0) return false;
    pollfd ready{fd, events, 0};
    int rc = 0;
    do {
        rc = ::poll(&ready, 1, static_cast<int>(std::min<long long>(ms, 60'000)));
    } while (rc < 0 && errno == EINTR);
    return rc == 1;
}

// The address and port of one end of a connection, as text.
void endpoint(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

std::string peerAddress(int fd) {
    std::string ip;
    int port = 0;
    endpoint(fd, true, ip, port);
    return ip;
}

// A short answer from the gate itself, sent as far as the socket takes it at once.
void refuse(int fd, int status, std::string_view reason, std::string_view why) {
    const std::string body = R"({"error":")" + std::string(why) + "\"}";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// `prefix` is in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

// The body's length that the headers announce: 0 without one; `chunked` for a body of a length
// nobody knows yet (read by the worker, at the longest body's pace).
std::size_t announcedLength(std::string_view head, std::size_t chunked) {
    std::size_t length = 0;
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();
         at = head.find("\r\n", at + 2)) {
        const std::string_view line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
        if (startsWithIgnoringCase(line, "transfer-encoding:")) return chunked;
        if (!startsWithIgnoringCase(line, "content-length:")) continue;
        const std::string_view value = line.substr(std::string_view("content-length:").size());
        const auto digits = value.find_first_not_of(" \t");
        if (digits != std::string_view::npos)
            std::from_chars(value.data() + digits, value.data() + value.size(), length);
    }
    return length;
}

}  // namespace

struct GatedServer::Connection {
    int fd;
    std::string address;         // the client's
    std::string received;        // read at the gate: the headers, and a small body
    std::size_t headEnd = 0;     // where the body starts; 0 until the headers are complete
    std::size_t bodyLength = 0;  // as announced
    Clock::time_point deadline;  // for the headers, then for the body
    bool ready = false;          // complete, or with a body its worker reads
    bool gone = false;           // closed by its client, or refused

    Connection(int socket, Clock::duration headerTime)
        : fd(socket), address(peerAddress(socket)), deadline(Clock::now() + headerTime) {}
    ~Connection() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// The request as httplib reads it: first what the gate received, then the socket, each wait
// bounded by the idle time-out and by the connection's deadline.
class GatedServer::ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(Connection& connection, const ConnectionLimits& limits)
        : m_connection(connection), m_limits(limits), m_buffer(std::move(connection.received)) {}

    bool is_readable() const override {
        return m_at < m_buffer.size() || waitFor(m_connection.fd, POLLIN, readWait());
    }
    bool is_writable() const override {
        return waitFor(m_connection.fd, POLLOUT, m_limits.writeTimeout);
    }
    ssize_t read(char* into, std::size_t size) override {
        if (m_at == m_buffer.size()) {
            const ssize_t filled = fill();
            if (filled <= 0) return filled;
        }
        const std::size_t count = std::min(size, m_buffer.size() - m_at);
        std::memcpy(into, m_buffer.data() + m_at, count);
        m_at += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* from, std::size_t size) override {
        if (!is_writable()) return -1;
        const ssize_t sent = ::send(m_connection.fd, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        return sent < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : sent;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        endpoint(m_connection.fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        endpoint(m_connection.fd, false, ip, port);
    }
    socket_t socket() const override { return m_connection.fd; }

private:
    Clock::duration readWait() const {
        return std::min<Clock::duration>(m_limits.readTimeout,
                                         m_connection.deadline - Clock::now());
    }
    // The next bytes from the socket: their count, 0 at its end, -1 when none came in time.
    ssize_t fill() {
        m_buffer.resize(4096);
        m_at = 0;
        for (;;) {
            if (!waitFor(m_connection.fd, POLLIN, readWait())) break;
            const ssize_t n =
                ::recv(m_connection.fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
            if (n >= 0) {
                m_buffer.resize(static_cast<std::size_t>(n));
                return n;
            }
            if (errno != EAGAIN && errno != EINTR) break;
        }
        m_buffer.clear();
        return -1;
    }

    Connection& m_connection;
    const ConnectionLimits& m_limits;
    std::string m_buffer;
    std::size_t m_at = 0;
};

// The connections whose requests are not complete yet, on one thread of their own.
class GatedServer::Gate {
public:
    using Dispatch = std::function<void(std::shared_ptr<Connection>)>;

    Gate(const ConnectionLimits& limits, Dispatch dispatch)
        : m_limits(limits), m_dispatch(std::move(dispatch)) {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    ~Gate() {
        stop();
        for (const int end : m_wake)
            if (end >= 0) ::close(end);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // From the listener: a connection just accepted.
    void admit(int fd) {
        auto connection = std::make_shared<Connection>(fd, m_limits.headerTime);
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping) return;  // the connection closes as it goes
            m_incoming.push_back(std::move(connection));
        }
        wake();
    }

    // From a worker: a connection of `address` is done, so another of it may have a worker.
    void released(const std::string& address) {
        {
            const std::lock_guard lock(m_mutex);
            const auto busy = m_busy.find(address);
            if (busy != m_busy.end() && --busy->second == 0) m_busy.erase(busy);
        }
        wake();
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void wake() {
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    }

    void run() {
        std::vector<pollfd> polled;
        std::vector<Connection*> reading;
        for (;;) {
            if (!takeIncoming()) break;
            const auto now = Clock::now();
            std::erase_if(m_waiting,
                          [&](std::shared_ptr<Connection>& c) { return settle(c, now); });
            polled.assign(1, pollfd{m_wake[0], POLLIN, 0});
            reading.clear();
            auto next = now + std::chrono::seconds(1);
            for (const auto& c : m_waiting) {
                next = std::min(next, c->deadline);
                if (c->ready) continue;  // complete: it waits for a worker, not for bytes
                polled.push_back(pollfd{c->fd, POLLIN, 0});
                reading.push_back(c.get());
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            ::poll(polled.data(), polled.size(),
                   static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
            char drained[64];
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
            for (std::size_t i = 1; i < polled.size(); ++i)
                if (polled[i].revents != 0) receive(*reading[i - 1]);
        }
        m_waiting.clear();
        const std::lock_guard lock(m_mutex);
        m_incoming.clear();
    }

    // Moves the connections admitted meanwhile to the waiting ones; false once stopping.
    bool takeIncoming() {
        std::vector<std::shared_ptr<Connection>> incoming;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping) return false;
            incoming.swap(m_incoming);
        }
        for (auto& connection : incoming) {
            if (m_waiting.size() >= m_limits.waiting) {
                refuse(connection->fd, 503, "Service Unavailable", "too many connections");
                continue;
            }
            m_waiting.push_back(std::move(connection));
        }
        return true;
    }

    // Reads what arrived, up to the most the gate holds for one request.
    void receive(Connection& c) {
        const std::size_t most = m_limits.headerBytes + m_limits.gateBody;
        char buffer[8192];
        bool ended = false;  // the client sends nothing more: only a whole request still counts
        while (c.received.size() < most) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                c.received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ended = n == 0 || (errno != EAGAIN && errno != EINTR);
            break;
        }
        examine(c);
        c.gone = c.gone || (ended && !c.ready);
    }

    // Notes where the headers end, the body's length and time, and whether it is complete.
    void examine(Connection& c) {
        if (c.headEnd == 0) {
            const auto end = c.received.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (c.received.size() > m_limits.headerBytes) {
                    refuse(c.fd, 431, "Request Header Fields Too Large", "headers too long");
                    c.gone = true;
                }
                return;
            }
            c.headEnd = end + 4;
            const std::size_t unknown = std::max(m_limits.gateBody + 1, std::size_t{1} << 20);
            c.bodyLength = announcedLength(std::string_view(c.received).substr(0, end), unknown);
            c.deadline = Clock::now() + bodyTime(c.bodyLength);
        }
        c.ready = c.bodyLength > m_limits.gateBody || c.received.size() >= c.headEnd + c.bodyLength;
    }

    Clock::duration bodyTime(std::size_t length) const {
        const auto perSecond = std::max<std::size_t>(m_limits.bodyBytesPerSecond, 1);
        const std::size_t counted = std::min<std::size_t>(length, std::size_t{1} << 32);
        return m_limits.bodyTime + std::chrono::milliseconds(counted * 1000 / perSecond);
    }

    // A ready connection goes to a worker when its address has one free; a late one is answered
    // and closed. True when the connection leaves the gate.
    bool settle(std::shared_ptr<Connection>& c, Clock::time_point now) {
        if (c->gone) return true;
        if (c->ready && claimWorker(c->address)) {
            m_dispatch(std::move(c));
            return true;
        }
        if (now < c->deadline) return false;
        if (c->ready) {
            refuse(c->fd, 503, "Service Unavailable",
                   "too many requests from your address at once");
        } else {
            refuse(c->fd, 408, "Request Timeout", "the request did not arrive in time");
        }
        return true;
    }

    bool claimWorker(const std::string& address) {
        const std::lock_guard lock(m_mutex);
        std::size_t& busy = m_busy[address];
        if (busy >= m_limits.workersPerAddress) return false;
        ++busy;
        return true;
    }

    const ConnectionLimits& m_limits;
    Dispatch m_dispatch;
    int m_wake[2] = {-1, -1};  // a byte written wakes the gate's poll

    std::mutex m_mutex;  // guards the three below
    std::vector<std::shared_ptr<Connection>> m_incoming;
    std::map<std::string, std::size_t> m_busy;  // workers per client address
    bool m_stopping = false;

    std::vector<std::shared_ptr<Connection>> m_waiting;  // the gate thread's own
    std::thread m_thread;
};

GatedServer::GatedServer(ConnectionLimits limits)
    : m_limits(limits),
      m_workers(std::make_unique<WorkerPool>(std::max<std::size_t>(m_limits.workers, 1))) {
    new_task_queue = [] { return new AtOnce; };
    m_gate = std::make_unique<Gate>(m_limits, [this](std::shared_ptr<Connection> connection) {
        m_workers->enqueue([this, connection]() mutable {
            serve(*connection);
            const std::string address = connection->address;
            connection.reset();  // closed before its address may have another worker
            m_gate->released(address);
        });
    });
}

GatedServer::~GatedServer() { stopGate(); }

void GatedServer::queueConnections(int backlog) { ::listen(svr_sock_, backlog); }

void GatedServer::stopGate() {
    m_gate->stop();
    m_workers->shutdown();
}

bool GatedServer::process_and_close_socket(socket_t sock) {
    m_gate->admit(sock);
    return true;
}

void GatedServer::serve(Connection& connection) {
    ConnectionStream stream(connection, m_limits);
    bool closed = false;
    process_request(stream, /*close_connection=*/true, closed, nullptr);
}

}  // namespace brisklet
