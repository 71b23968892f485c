#pragma once
// The app's built-in icons ("play", "pause", "lock", "unlock", "cloud", "map", "help", "camera",
// "back", "close", "tick", "download", "delete", "audio") as flat shapes of one colour: triangles
// in a unit square, x to the right and y up, three points per triangle.

#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace brisklet {

using Triangles = std::vector<Vec2>;

const Triangles* builtInIcon(std::string_view name);  // null for a name the set does not have

// A built-in icon drawn in `ink` on `paper` into a square picture of its own, for what shows
// textures only; an unknown name gives plain paper.
TexturePtr iconPicture(std::string_view icon, int size, Color ink, Color paper);

}  // namespace brisklet
