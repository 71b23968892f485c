#pragma once
// Names the map points below its own object from a list of names, one per point in child order.
// With more points than names, the points past the list keep their names (and a warning says so).

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

class MapListMap : public ComponentOf<MapListMap> {
public:
    static constexpr std::string_view kTypeName = "MapListMap";

    std::vector<Ref<ScreenObject>> MapPoints;  // filled at start from this object's children
    std::vector<std::string> LocationName;     // one per map point, in child order

    void onStart() override;
    void fields(Fields& f) override;
};

}  // namespace brisklet
