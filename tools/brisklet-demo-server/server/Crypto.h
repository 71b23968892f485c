#pragma once
// Hashing, random tokens and Base64 over OpenSSL's libcrypto. Every function is thread-safe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisklet {

std::string randomBytes(std::size_t count);  // cryptographically random; throws on failure
std::string newToken();                      // 32 random bytes in Base64 (may hold "+", "/", "=")

std::string encodeBase64(std::string_view bytes);                // standard alphabet, padded
std::optional<std::string> decodeBase64(std::string_view text);  // no value for bad input

// PBKDF2-HMAC-SHA256 of the password's bytes; throws on failure.
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                         std::size_t length);
std::string sha256(std::string_view bytes);                      // raw 32-byte digest
bool equalConstantTime(std::string_view a, std::string_view b);  // time independent of content

}  // namespace brisklet
