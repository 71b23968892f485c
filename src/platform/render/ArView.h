#pragma once
// What the AR view shows behind the interface: the camera picture, scaled to cover the screen
// with its proportions kept (centred, the overflow cut off), and every page in view with its
// media surfaces drawn onto the page in perspective, each picture fitted inside the page with
// its own proportions and centred (a surface without a picture shows its colour over the page).
// Corners are camera pixels (origin at the top left, y down), as the tracker reports them, and are
// fitted to the screen the same way as the picture.

#include <array>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Texture.h"

namespace brisklet {

class Renderer;

struct ArPage {
    std::array<Vec2, 4> corners;            // top left, top right, bottom right, bottom left
    std::vector<const Renderer*> surfaces;  // drawn in this order, each fitted inside the page
    float aspect = 0;  // the printed page's width over its height; 0 (unknown): each fills it
};

struct ArView {
    TexturePtr camera;  // null: no AR view (nothing is drawn for the pages either)
    std::vector<ArPage> pages;
};

}  // namespace brisklet
