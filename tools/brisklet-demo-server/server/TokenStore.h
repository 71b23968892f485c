#pragma once
// Random tokens that stand for an account for a limited time, kept in memory only.
// Thread-safe: the server's worker threads share one store.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Result.h"

namespace brisklet {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class TokenStore {
public:
    TokenStore(std::chrono::steady_clock::duration lifetime, Clock clock);

    Result<std::string> issue(const std::string& account);        // a new token for the account
    std::optional<std::string> find(const std::string& token);    // its account, token stays
    std::optional<std::string> redeem(const std::string& token);  // its account, token is spent

private:
    struct Entry {
        std::string account;
        std::chrono::steady_clock::time_point expiry;
    };

    bool isLive(const Entry& entry) const { return m_clock() < entry.expiry; }
    void dropExpired();

    std::chrono::steady_clock::duration m_lifetime;
    Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

}  // namespace brisklet
