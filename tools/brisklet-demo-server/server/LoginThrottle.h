#pragma once
// Slows password guessing without locking the owner out: wrong passwords are counted per pair of
// account and client address, and after a few of them that pair must wait before its next try
// is looked at, a wait that doubles with each further failure. A try during the wait gets the
// wrong-password answer without the password being checked, and does not prolong the wait. A
// guesser elsewhere therefore slows only themselves; a success clears the pair. Thread-safe.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "server/TokenStore.h"

namespace brisklet {

struct LoginLimits {
    int freeFailures = 5;  // wrong passwords a pair may have before it waits
    std::chrono::steady_clock::duration firstWait = std::chrono::seconds(1);  // then doubling
    std::chrono::steady_clock::duration longestWait = std::chrono::minutes(5);
    // A pair's failures are forgotten this long after its last one.
    std::chrono::steady_clock::duration memory = std::chrono::minutes(15);
    std::size_t pairs = 10000;  // pairs remembered at most; the longest quiet go first
};

class LoginThrottle {
public:
    LoginThrottle(LoginLimits limits, Clock clock);

    // True while the pair must wait: its try is answered as a wrong password, unchecked.
    bool waiting(const std::string& account, const std::string& address);
    void failed(const std::string& account, const std::string& address);  // a wrong password
    void succeeded(const std::string& account, const std::string& address);

private:
    using Pair = std::pair<std::string, std::string>;  // account, client address
    struct Entry {
        int failures = 0;
        std::chrono::steady_clock::time_point last{};
        std::chrono::steady_clock::time_point nextTry{};
    };

    std::chrono::steady_clock::duration waitAfter(int failures) const;
    void makeRoom(std::chrono::steady_clock::time_point now);

    LoginLimits m_limits;
    Clock m_clock;
    std::mutex m_mutex;
    std::map<Pair, Entry> m_entries;  // known accounts only, at most m_limits.pairs
};

}  // namespace brisklet
