#pragma once
// Hashing, random tokens and Base64 over OpenSSL's libcrypto. Every function is thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace brisklet {

Result<std::string> randomBytes(std::size_t count);  // cryptographically random
Result<std::string> newToken();  // 32 random bytes in Base64 (may hold "+", "/", "=")

std::string encodeBase64(std::string_view bytes);         // standard alphabet, padded
Result<std::string> decodeBase64(std::string_view text);  // refuses what is not Base64

// PBKDF2-HMAC-SHA256 of the password's bytes.
Result<std::string> pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                                 std::size_t length);
Result<std::string> sha256(std::string_view bytes);              // raw 32-byte digest
bool equalConstantTime(std::string_view a, std::string_view b);  // time independent of content

}  // namespace brisklet
