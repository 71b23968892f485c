#pragma once
// Slows password guessing: after a run of wrong passwords for an account, its logins are
// refused for a while without the password being checked. Thread-safe.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/TokenStore.h"

namespace brisklet {

struct LoginLimits {
    int failures = 5;  // wrong passwords in a window ...
    std::chrono::steady_clock::duration window = std::chrono::minutes(1);
    std::chrono::steady_clock::duration lock = std::chrono::seconds(30);  // ... lock this long
};

class LoginThrottle {
public:
    LoginThrottle(LoginLimits limits, Clock clock);

    bool locked(const std::string& account);  // true while the account's logins are refused
    void failed(const std::string& account);  // a wrong password; may start the lock
    void succeeded(const std::string& account);

private:
    struct Entry {
        std::vector<std::chrono::steady_clock::time_point> failures;  // within the window
        std::chrono::steady_clock::time_point lockedUntil{};
    };

    LoginLimits m_limits;
    Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;  // known accounts only, so it stays small
};

}  // namespace brisklet
