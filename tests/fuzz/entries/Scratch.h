#pragma once
// A private folder for the entries' files, made once per process and removed at its exit.

#include <cstdint>
#include <filesystem>
#include <span>

namespace brisklet::fuzz {

const std::filesystem::path& scratchFolder();
void writeScratchFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
[[noreturn]] void brokenInvariant(const char* what);  // prints it and aborts

}  // namespace brisklet::fuzz
