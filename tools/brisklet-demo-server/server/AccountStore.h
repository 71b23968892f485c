#pragma once
// The platform's accounts: names with salted PBKDF2-HMAC-SHA256 password hashes, kept in a JSON
// file. No plain password is ever stored. Reading is thread-safe once loaded; changes are not.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

struct PasswordRecord {
    int iterations = 0;
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes
};

class AccountStore {
public:
    static constexpr int defaultIterations = 600000;

    enum class MissingFile { Empty, Fail };

    // Reads the accounts file; an error names the file and the fault.
    static Result<AccountStore> load(const std::filesystem::path& file, MissingFile missing);
    // Writes the file owner-only, atomically (temporary file, then rename).
    Result<> save(const std::filesystem::path& file) const;

    // Adds the account or replaces its password; refuses an empty name or password.
    Result<> setPassword(const std::string& userName, std::string_view password,
                         int iterations = defaultIterations);
    bool contains(std::string_view userName) const;
    // True when the account exists and the password matches. Unknown names cost the same work.
    Result<bool> checkPassword(std::string_view userName, std::string_view password) const;

private:
    std::map<std::string, PasswordRecord, std::less<>> m_accounts;
};

}  // namespace brisklet
