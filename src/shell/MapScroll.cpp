#include "shell/MapScroll.h"

namespace brisklet {

namespace {
// At 0.5 the map's centre lies at the window's; the ends bring its edges to the window's.
float offsetFor(float value, float extent) { return (0.5f - value) * extent; }
}  // namespace

void MapScroll::scrollX(Scrollbar& bar) {
    if (!Content) return;
    Content->setAnchoredPosition({offsetFor(bar.value(), range.x), Content->anchoredPosition().y});
}

void MapScroll::scrollY(Scrollbar& bar) {
    if (!Content) return;
    Content->setAnchoredPosition({Content->anchoredPosition().x, offsetFor(bar.value(), range.y)});
}

void MapScroll::fields(Fields& f) {
    f.ref("Content", Content);
    f.value("range", range);
}

}  // namespace brisklet
