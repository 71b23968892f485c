// The demo server under crowds of idle and slow connections, and the bounds on one request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DemoServerFixture.h"
#include "SlowClients.h"

namespace brisklet::testing {
namespace {

// A connected socket that says nothing more than `opening` and never finishes a request.
class IdleConnection {
public:
    IdleConnection(int port, const std::string& opening) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (m_connected && !opening.empty())
            m_connected = ::send(m_fd, opening.data(), opening.size(), MSG_NOSIGNAL) ==
                          static_cast<ssize_t>(opening.size());
    }
    ~IdleConnection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;
    bool connected() const { return m_connected; }
    void send(const std::string& bytes) const {
        (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // What the server answered before it closed the connection (waits at most `limit`).
    std::string answer(std::chrono::seconds limit) const {
        std::string received;
        char buffer[1024];
        timeval timeout{static_cast<time_t>(limit.count()), 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        return received;
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST_F(DemoServerTest, IdleConnectionsDoNotKeepARequestFromBeingAnswered) {
    start();
    // Half send nothing, half stop in the middle of their headers.
    std::vector<std::unique_ptr<IdleConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<IdleConnection>(
            m_server->port(), i % 2 == 0 ? "" : "GET /arapp/unit1.zip HTTP/1.1\r\nHost: x\r\n"));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    // The client gives up after 10 s; served in arrival order the crowd would take far longer.
    const auto answer = client().Get("/Quillmere/index.html");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    idle.clear();
    // And the server still answers once the crowd is gone.
    EXPECT_EQ(client().Get("/arapp/unit1.zip")->status, 200);
}

// 500 slow clients from fifty addresses, half never ending their headers and half trickling a
// body, hold connections the whole time: a login and a package request are answered meanwhile.
// Sixteen connections that sent a header line a second used to hold all sixteen workers.
TEST_F(DemoServerTest, SlowClientsDoNotKeepALoginOrAPackageFromBeingAnswered) {
    start();
    test::SlowClients crowd(m_server->port(), {.headersPath = "/arapp/unit1.zip",
                                               .bodyPath = "/Quillmere/Account/LogIn"});
    ASSERT_TRUE(crowd.waitUntilConnected(std::chrono::seconds(30)));
    // The server meets the whole crowd first; then a login and a package every half second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto login =
            client().Post("/Quillmere/Account/LogIn",  // gives up after 10 s
                          "username=demo&password=secret", "application/x-www-form-urlencoded");
        ASSERT_TRUE(login) << httplib::to_string(login.error());
        EXPECT_EQ(login->status, 200);
        const auto package = client().Get("/arapp/unit1.zip");
        ASSERT_TRUE(package) << httplib::to_string(package.error());
        EXPECT_EQ(package->status, 200);
        EXPECT_EQ(package->body.size(), 10000u);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// A request has its headers' time from its first byte, and its body's time once its headers
// are in, whatever it trickles meanwhile: then it is answered 408 and closed.
TEST_F(DemoServerTest, ARequestThatDoesNotArriveInTimeIsAnswered408) {
    auto serverConfig = config();
    serverConfig.connections.headerTime = std::chrono::seconds(1);
    serverConfig.connections.bodyTime = std::chrono::seconds(1);
    start(serverConfig);
    struct Case {
        const char* what;
        std::string opening;
        std::string trickle;
    };
    const Case cases[] = {
        {"headers a line at a time", "GET /arapp/unit1.zip HTTP/1.1\r\n", "X-More: 1\r\n"},
        {"a body a byte at a time",
         "POST /Quillmere/Account/LogIn HTTP/1.1\r\nContent-Length: 100\r\n\r\nusername=", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdleConnection connection(m_server->port(), c.opening);
        ASSERT_TRUE(connection.connected());
        // A byte every 300 ms never leaves the connection idle for the read time-out.
        std::atomic<bool> answered = false;
        std::thread trickle([&] {
            for (int i = 0; i < 30 && !answered; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                connection.send(c.trickle);
            }
        });
        const std::string answer = connection.answer(std::chrono::seconds(10));
        answered = true;
        trickle.join();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << answer;
    }
}

// One address holds a few workers at most: its further requests wait at the gate and, when none
// frees in time, are answered 503; other addresses are served meanwhile.
TEST_F(DemoServerTest, OneAddressHoldsAFewWorkersAtMost) {
    auto serverConfig = config();
    serverConfig.faults.slowBytesPerSecond = 5000;  // a package takes two seconds
    serverConfig.connections.bodyTime = std::chrono::milliseconds(500);  // the wait for a worker
    start(serverConfig);
    const auto from = [this](const char* address) {
        httplib::Client c = client();
        c.set_interface(address);
        return c;
    };
    std::atomic<int> downloaded = 0;
    std::vector<std::thread> downloads;
    for (std::size_t i = 0; i < serverConfig.connections.workersPerAddress; ++i) {
        downloads.emplace_back([&] {
            const auto got = from("127.0.0.2").Get("/arapp/unit1.zip");
            if (got && got->status == 200 && got->body.size() == 10000) ++downloaded;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // all four under way
    const auto refused = from("127.0.0.2").Get("/Quillmere/index.html");
    const auto served = from("127.0.0.3").Get("/Quillmere/index.html");
    for (auto& download : downloads) download.join();
    ASSERT_TRUE(refused && served);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(downloaded, 4);
    EXPECT_EQ(from("127.0.0.2").Get("/Quillmere/index.html")->status, 200) << "once they are done";
}

}  // namespace
}  // namespace brisklet::testing
