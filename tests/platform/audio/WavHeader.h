#pragma once
// The 44-byte header of an 8-bit mono PCM WAV file, for tests that make small sounds of their
// own; the chunk sizes are given, so a header may also claim what its data does not hold.

#include <cstdint>
#include <vector>

namespace brisklet::test {

inline std::vector<std::uint8_t> wavHeader8BitMono(std::uint32_t rate, std::uint32_t riffBytes,
                                                   std::uint32_t dataBytes) {
    std::vector<std::uint8_t> wav;
    // Byte by byte: GCC 12 misreads a range insert of four bytes as an overflow.
    const auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(s[i]));
    };
    const auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("RIFF"), le(riffBytes, 4), text("WAVE");
    text("fmt "), le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate, 4), le(1, 2), le(8, 2);
    text("data"), le(dataBytes, 4);
    return wav;
}

}  // namespace brisklet::test
