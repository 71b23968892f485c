#include "platform/render/DrawOrder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

Frame Frame::of(const ScreenObject& object) {
    Affine w = object.localToWorld();
    return {w.m[0][0], w.m[0][1], w.m[1][0], w.m[1][1], {w.t.x, w.t.y}};
}

Vec2 Frame::apply(Vec2 p) const {
    return {a * p.x + b * p.y + offset.x, c * p.x + d * p.y + offset.y};
}

std::optional<Vec2> Frame::toLocal(Vec2 s) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-9f) return std::nullopt;
    Vec2 q = s - offset;
    return Vec2{(d * q.x - b * q.y) / det, (a * q.y - c * q.x) / det};
}

ScreenBox ScreenBox::intersect(const ScreenBox& o) const {
    return {std::max(minX, o.minX), std::max(minY, o.minY), std::min(maxX, o.maxX),
            std::min(maxY, o.maxY)};
}

LocalRect LocalRect::of(const ScreenObject& object) {
    if (!object.hasRect()) return {{-0.5f, -0.5f}, {0.5f, 0.5f}};
    Vec2 size = object.size();
    Vec2 pivot = object.pivot();
    return {pivot * size * -1.0f, (Vec2{1, 1} - pivot) * size};
}

ScreenBox boundsOf(const Frame& f, const LocalRect& r) {
    Vec2 corners[] = {f.apply(r.min), f.apply({r.max.x, r.min.y}), f.apply(r.max),
                      f.apply({r.min.x, r.max.y})};
    ScreenBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (Vec2 p : corners) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

namespace {

// A scrolling list's viewport shows only the part of its content inside it.
bool clipsChildren(const ScreenObject& o) {
    auto* viewport = o.getComponent<ScrollViewport>();
    return viewport && viewport->enabled();
}

bool isCanvas(const ScreenObject& o) {
    auto* canvas = o.getComponent<Canvas>();
    return canvas && canvas->enabled();
}

struct Walk {
    std::vector<DrawItem> world;
    std::vector<std::pair<int, std::vector<DrawItem>>> canvases;  // sort order, items

    // `canvas` indexes `canvases` (it may grow while we walk, so no pointers into it).
    void visit(ScreenObject& o, std::optional<std::size_t> canvas, std::optional<ScreenBox> clip) {
        if (!o.shown()) return;
        if (!canvas && isCanvas(o)) {  // nested canvases draw in tree order with their parent
            canvases.push_back({o.getComponent<Canvas>()->sortOrder, {}});
            canvas = canvases.size() - 1;
        }
        DrawItem item{&o, canvas ? Space::Interface : Space::World, Frame::of(o), LocalRect::of(o),
                      clip};
        (canvas ? canvases[*canvas].second : world).push_back(item);
        if (canvas && clipsChildren(o)) {
            ScreenBox box = boundsOf(item.frame, item.rect);
            clip = clip ? clip->intersect(box) : box;
        }
        for (std::size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], canvas, clip);
    }
};

}  // namespace

std::vector<DrawItem> drawOrder(const Engine& engine) {
    Walk walk;
    for (auto& root : engine.roots()) walk.visit(*root, std::nullopt, std::nullopt);
    std::stable_sort(walk.canvases.begin(), walk.canvases.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<DrawItem> items = std::move(walk.world);
    for (auto& [order, list] : walk.canvases) items.insert(items.end(), list.begin(), list.end());
    return items;
}

}  // namespace brisklet
