#pragma once
// A picture in memory: width x height texels of 8-bit RGBA, rows top to bottom. Shared by
// whatever shows it (raw images, renderers) through std::shared_ptr; `version` grows each
// time the pixels change, so the drawing can tell a new picture from an old one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisklet {

// The largest picture any server hands out, in texels: a file that claims more is refused
// before its pixels are allocated.
inline constexpr std::int64_t kMaxTexels = 40'000'000;

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    std::uint64_t version = 0;
    std::string name;  // where it came from, for dumps and logs

    Texture() = default;
    Texture(int w, int h, std::string n = {})
        : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0), name(std::move(n)) {}

    std::uint8_t* pixel(int x, int y) {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    void touch() { ++version; }
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace brisklet
