#pragma once
// The demo server's connections, bounded so that slow clients cannot starve it. A connection
// waits at a gate, one thread for all of them that costs it no worker, until its request is
// complete: the headers within `headerTime` of its arrival, then a body of up to `gateBody`
// bytes within `bodyTime` plus a time set by its length. Only then does it get a worker, and
// only while its client address holds fewer than `workersPerAddress` of them. A larger body is
// read by the worker, with the same time for it. A connection past its time is answered 408,
// or 503 when its address had no free worker meanwhile, and closed. Each connection carries
// one request.

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace brisklet {

class WorkerPool;

struct ConnectionLimits {
    std::chrono::milliseconds headerTime = std::chrono::seconds(5);
    std::chrono::milliseconds bodyTime = std::chrono::seconds(5);      // and the length at ...
    std::size_t bodyBytesPerSecond = 16 * 1024;                        // ... this slowest rate
    std::chrono::milliseconds readTimeout = std::chrono::seconds(2);   // nothing arriving
    std::chrono::milliseconds writeTimeout = std::chrono::seconds(5);  // nothing taken
    std::size_t workers = 16;
    std::size_t workersPerAddress = 4;
    std::size_t waiting = 4096;        // connections at the gate at most; more are closed
    std::size_t headerBytes = 16384;   // a request line and headers longer are refused (431)
    std::size_t gateBody = 64 * 1024;  // bodies up to this long are read at the gate
};

// An httplib server whose connections go through the gate. Routes and handlers are set as on
// any httplib::Server and it listens as usual; stop() it, then stopGate().
class GatedServer : public httplib::Server {
public:
    explicit GatedServer(ConnectionLimits limits);
    ~GatedServer() override;
    GatedServer(const GatedServer&) = delete;
    GatedServer& operator=(const GatedServer&) = delete;

    // Once bound: room in the listener's queue for this many connections arriving at once
    // (httplib asks for five, so a burst of connections has some dropped and sent again later).
    void queueConnections(int backlog = SOMAXCONN);
    // Once the listener stopped: closes what waits at the gate and lets the workers finish.
    void stopGate();

private:
    struct Connection;
    class Gate;
    class ConnectionStream;

    bool process_and_close_socket(socket_t sock) override;  // admits it to the gate
    void serve(Connection& connection);                     // on a worker

    ConnectionLimits m_limits;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<Gate> m_gate;
};

}  // namespace brisklet
