#pragma once
// Small hostile pictures made in memory: PNG files built chunk by chunk (with real checksums, so
// that only the intended fault shows), and the headers of formats the app does not accept.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisklet::testing {

using PictureBytes = std::vector<std::uint8_t>;

inline std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline std::string pngChunk(std::string_view type, std::string_view data) {
    std::string chunk;
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type) + std::string(data);
    chunk += typed;
    appendBigEndian(chunk, crc32(typed));
    return chunk;
}

inline std::string pngHeader(std::uint32_t width, std::uint32_t height, char colourType) {
    std::string data;
    appendBigEndian(data, width);
    appendBigEndian(data, height);
    data += std::string{8, colourType, 0, 0, 0};  // 8 bits, no interlace
    return pngChunk("IHDR", data);
}

// `raw` as a zlib stream of one stored block, as IDAT holds it.
inline std::string storedZlib(std::string_view raw) {
    std::string out = {0x78, 0x01, 0x01};
    const auto size = static_cast<std::uint16_t>(raw.size());
    out += static_cast<char>(size & 0xFF);
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(~size & 0xFF);
    out += static_cast<char>((~size >> 8) & 0xFF);
    out += raw;
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(out, (b << 16) | a);
    return out;
}

inline PictureBytes toPictureBytes(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

inline std::string pngSignature() { return "\x89PNG\r\n\x1a\n"; }

// A complete PNG of `width` x `height` palette pixels (index 0) with `palette` as its PLTE
// data; no PLTE chunk at all when `palette` is null.
inline PictureBytes palettePng(int width, int height, const char* palette, std::size_t size) {
    std::string rows;
    for (int y = 0; y < height; ++y) rows += std::string(static_cast<std::size_t>(width) + 1, '\0');
    std::string png = pngSignature() + pngHeader(width, height, 3);
    if (palette) png += pngChunk("PLTE", std::string_view(palette, size));
    png += pngChunk("IDAT", storedZlib(rows)) + pngChunk("IEND", "");
    return toPictureBytes(png);
}

// Only a signature and a header that claims `width` x `height` colour pixels.
inline PictureBytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    return toPictureBytes(pngSignature() + pngHeader(width, height, 2) +
                          pngChunk("IDAT", storedZlib(std::string(4, '\0'))) +
                          pngChunk("IEND", ""));
}

inline PictureBytes bmpFile() {  // a 1x1 BMP: another reader's format
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0,   0, 0,  40,
                                 0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1,   0, 24, 0,
                                 0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,  0,   0, 0,  0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  255, 0};
    return {std::begin(bmp), std::end(bmp)};
}

inline PictureBytes tiffHeader() {  // little-endian TIFF claiming a huge first directory
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
}

}  // namespace brisklet::testing
