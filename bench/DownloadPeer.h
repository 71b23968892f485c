#pragma once
// The download benchmarks' shared pieces: a 200 MB body in /dev/shm, a minimal server that
// sends it (sendfile, so both clients meet the same fast sender and the server's copy never
// counts in this process's memory), and the peer: `curl -o /dev/shm/...` of the same body.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"

extern char** environ;

namespace bench {

inline constexpr std::size_t kBodySize = 200u << 20;
inline const std::string kBodyFile = "/dev/shm/brisklet-bench-body-" + std::to_string(::getpid());
inline const std::string kCurlOut = "/dev/shm/brisklet-bench-curl-" + std::to_string(::getpid());

// Answers every request on its connection with the whole body, then closes it.
class BodyServer {
public:
    BodyServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~BodyServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/p.zip"; }

private:
    void serve() {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            char request[4096];
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(client, request, sizeof request);
                if (got <= 0) break;
                head.append(request, static_cast<std::size_t>(got));
            }
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                "Connection: close\r\nContent-Length: " +
                std::to_string(kBodySize) + "\r\n\r\n";
            ::write(client, response.data(), response.size());
            const int body = ::open(kBodyFile.c_str(), O_RDONLY);
            off_t offset = 0;
            while (offset < static_cast<off_t>(kBodySize)) {
                if (::sendfile(client, body, &offset, kBodySize - offset) <= 0) break;
            }
            ::close(body);
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Writes the body file; removes it and curl's copy again when it goes.
struct BodyFile {
    BodyFile() {
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 2654435761u >> 24);
        std::ofstream body(kBodyFile, std::ios::binary);
        for (std::size_t written = 0; written < kBodySize; written += block.size()) {
            body.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~BodyFile() {
        std::remove(kBodyFile.c_str());
        std::remove(kCurlOut.c_str());
    }
};

// The peer: curl writing the body to the RAM disk. False when it failed.
inline bool curlToShm(const std::string& url) {
    std::vector<std::string> words = {"curl", "-s", "-f", "-o", kCurlOut, url};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    return posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && status == 0;
}

inline BodyServer* server = nullptr;  // set by main

// The peer's case.
inline void CurlToShm(benchmark::State& state) {
    const std::string url = server->url();
    for (auto _ : state) {
        if (!curlToShm(url)) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

}  // namespace bench
