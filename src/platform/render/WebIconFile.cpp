// Icons in the browser: the page draws the SVG file itself (platform/web/WebIcons.js), from the
// pictures of the icon folder it decoded before the program started.

#include <cstdlib>

#include "platform/render/IconFile.h"

extern "C" {
// Writes the icon's coverage, one byte a pixel, at `out`; the error text (the caller frees it)
// when it cannot.
char* brisklet_icon_draw(const char* path, int size, unsigned char* out);
}

namespace brisklet {

std::pair<TexturePtr, std::string> rasteriseIcon(const std::string& path, int size) {
    std::vector<unsigned char> coverage(static_cast<std::size_t>(size) * size);
    if (char* error = brisklet_icon_draw(path.c_str(), size, coverage.data())) {
        std::string message = error;
        std::free(error);
        return {nullptr, message};
    }
    auto picture = std::make_shared<Texture>(size, size, path);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        std::uint8_t* p = &picture->rgba[i * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = coverage[i];
    }
    picture->touch();
    return {picture, {}};
}

}  // namespace brisklet
