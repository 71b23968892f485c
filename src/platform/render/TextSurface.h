#pragma once
// Text as a picture: what a font library lays out (platform/text/FontLibrary.h), drawn in the
// style's colour with alpha on a transparent SDL surface of the layout's size.

#include <memory>
#include <string_view>

#include "platform/text/FontLibrary.h"

struct SDL_Surface;

namespace brisklet {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Null for empty text or without fonts.
SurfacePtr textSurface(FontLibrary& fonts, std::string_view utf8, const TextStyle& style);

}  // namespace brisklet
