#pragma once
// Moves the map under the fixed marker as the learner drags the map's two scroll bars: 0 brings
// the map's left (or bottom) edge to the edge of the window it shows in, 1 its right (or top)
// edge, 0.5 its centre to the window's centre.

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class MapScroll : public ComponentOf<MapScroll> {
public:
    static constexpr std::string_view kTypeName = "MapScroll";

    Ref<ScreenObject> Content;  // the map, placed by its anchored position
    Vec2 range;                 // how far it travels end to end: its size less the window's

    void scrollX(Scrollbar& bar);
    void scrollY(Scrollbar& bar);
    void fields(Fields& f) override;
};

}  // namespace brisklet
