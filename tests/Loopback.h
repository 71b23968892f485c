#pragma once
// Sockets on 127.0.0.1 for the tests' own small servers.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace brisklet::test {

inline sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A socket bound to a free port of 127.0.0.1, listening when `backlog` >= 0; sets `port`.
inline int bindLoopback(int& port, int backlog = 16) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (backlog >= 0) ::listen(socket, backlog);
    return socket;
}

// A port of 127.0.0.1 that nobody listens on (for a server started next, or for none).
inline int freeLoopbackPort() {
    int port = 0;
    ::close(bindLoopback(port, -1));
    return port;
}

}  // namespace brisklet::test
