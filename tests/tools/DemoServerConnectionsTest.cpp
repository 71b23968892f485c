// The demo server under a crowd of idle connections.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

#include "DemoServerFixture.h"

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

}  // namespace
}  // namespace brisklet::testing
