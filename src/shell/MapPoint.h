#pragma once
// One named place on the map, on the point's screen object.

#include <string>

#include "platform/engine/Component.h"

namespace brisklet {

class MapPoint : public ComponentOf<MapPoint> {
public:
    static constexpr std::string_view kTypeName = "MapPoint";

    std::string LocationName;  // as the lesson button shows it

    void fields(Fields& f) override { f.value("LocationName", LocationName); }
};

}  // namespace brisklet
