#include "platform/engine/Layout.h"

#include <algorithm>

#include "platform/engine/ScreenObject.h"

namespace brisklet {

// --- VerticalList ---

void VerticalList::layout() {
    ScreenObject& list = object();
    if (!list.hasRect()) return;
    float top = paddingTop;
    bool any = false;
    for (auto& row : list.children()) {
        if (!row->shown() || !row->hasRect()) continue;
        const float height = row->size().y;  // read before the anchors change what size means
        row->setAnchors({0, 1}, {1, 1});
        row->setPivot({0.5f, 0.5f});
        row->setSizeDelta({0, height});
        row->setAnchoredPosition({0, -(top + height / 2)});
        top += height + spacing;
        any = true;
    }
    const float height = (any ? top - spacing : top) + paddingBottom;
    list.setSize({list.size().x, height});
}

void VerticalList::fields(Fields& f) {
    f.value("spacing", spacing);
    f.value("paddingTop", paddingTop);
    f.value("paddingBottom", paddingBottom);
}

// --- ScrollViewport ---

void ScrollViewport::onCreate() {
    ScreenObject* c = content.get();
    if (!c || !c->hasRect() || !object().hasRect()) return;
    const float height = c->size().y;
    c->setAnchors({0, 0.5f}, {1, 0.5f});
    c->setPivot({0.5f, 1});
    c->setSizeDelta({0, height});
    c->setAnchoredPosition({0, object().size().y / 2});
}

float ScrollViewport::scrollRange() const {
    ScreenObject* c = content.get();
    if (!c || !c->hasRect() || !object().hasRect()) return 0;
    return std::max(0.0f, c->size().y - object().size().y);
}

void ScrollViewport::scrollTo(Scrollbar& bar) {
    ScreenObject* c = content.get();
    if (!c || !c->hasRect() || !object().hasRect()) return;
    const float top = object().size().y / 2;
    c->setAnchoredPosition({c->anchoredPosition().x, top + (1 - bar.value()) * scrollRange()});
}

void ScrollViewport::onLateFrame() {
    ScreenObject* c = content.get();
    Scrollbar* bar = scrollbar.get();
    if (!c || !bar || !c->hasRect() || !object().hasRect()) return;
    const float visible = object().size().y;
    const float range = scrollRange();
    const float offset = c->anchoredPosition().y - visible / 2;
    bar->setValueWithoutNotify(range > 0 ? 1 - offset / range : 1);
    const float total = c->size().y;
    bar->handleSize = total > visible ? visible / total : 1;
}

void ScrollViewport::fields(Fields& f) {
    f.ref("content", content);
    f.ref("scrollbar", scrollbar);
}

// --- ReferenceHeightScaler ---

void ReferenceHeightScaler::fit() {
    ScreenObject& o = object();
    ScreenObject* parent = o.parent();
    if (!o.hasRect() || !parent || !parent->hasRect() || referenceHeight <= 0) return;
    const Vec2 available = parent->size();
    if (available.y <= 0) return;
    const float scale = available.y / referenceHeight;
    o.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    o.setPivot({0.5f, 0.5f});
    o.setAnchoredPosition({0, 0});
    o.setSizeDelta({available.x / scale, referenceHeight});
    o.setLocalScale({scale, scale, 1});
}

void ReferenceHeightScaler::fields(Fields& f) { f.value("referenceHeight", referenceHeight); }

}  // namespace brisklet
