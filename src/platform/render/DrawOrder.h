#pragma once
// The order in which a scene is drawn, shared by the painter and the hit test, so that what is
// drawn on top is what a touch reaches first.
//
// Objects outside any canvas (the AR world) come first, then every canvas by sort order (a
// stable sort, so canvases of equal order keep tree order), each canvas's subtree in tree order.
// Hidden objects and everything under them are left out, and so is an interface object whose
// rectangle lies wholly off the screen (not its children). Interface objects carry a frame that
// maps their rectangle to screen pixels (origin at the lower left, as touches have it); what is
// under a scroll viewport is cut to the viewport's rectangle, and an object there whose
// rectangle lies wholly outside it is left out with everything under it (a list's rows keep
// their parts inside them), so a long list costs what its visible rows cost.

#include <optional>
#include <vector>

#include "platform/base/Math.h"

namespace brisklet {

class Engine;
class ScreenObject;

// The screen's part of a transform: screen = linear * local + offset (the world's z dropped).
struct Frame {
    float a = 1, b = 0, c = 0, d = 1;  // rows of the linear part
    Vec2 offset;

    static Frame of(const ScreenObject& object);  // from its local-to-world transform
    static Frame of(const Affine& localToWorld);
    Vec2 apply(Vec2 local) const;                    // local point to screen pixels
    std::optional<Vec2> toLocal(Vec2 screen) const;  // nothing when the frame is flat
};

// Axis-aligned screen rectangle in pixels, origin at the lower left.
struct ScreenBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool contains(Vec2 p) const { return p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY; }
    ScreenBox intersect(const ScreenBox& o) const;
    bool empty() const { return maxX <= minX || maxY <= minY; }
};

// An object's rectangle in its own coordinates: the pivot at the origin.
struct LocalRect {
    Vec2 min, max;
    static LocalRect of(
        const ScreenObject& object);  // an object without a rectangle: a unit square
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

ScreenBox boundsOf(const Frame& frame, const LocalRect& rect);  // the screen box around it

enum class Space { World, Interface };

struct DrawItem {
    ScreenObject* object = nullptr;
    Space space = Space::Interface;
    Frame frame;  // interface objects only
    LocalRect rect;
    std::optional<ScreenBox> clip;  // drawing and touches are cut to this box
};

std::vector<DrawItem> drawOrder(const Engine& engine);

}  // namespace brisklet
