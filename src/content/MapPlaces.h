#pragma once
// The places of the map scene, from AssetRoot/map/places.json (the format is in
// docs/content-map.md).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentFile.h"

namespace brisklet {

inline constexpr std::string_view kMapPlacesFile = "map/places.json";  // under the asset root

struct MapSpot {
    std::int32_t x = 0;  // map pixels from the map's centre, y up
    std::int32_t y = 0;
};
template <class Visit>
void visitJsonFields(MapSpot& r, Visit&& field) {
    field("x", r.x);
    field("y", r.y);
}

struct MapPlaces {
    std::int32_t width = 1600;
    std::int32_t height = 2000;
    std::vector<MapSpot> points;
    std::vector<std::string> names;  // one per point, in order
};
template <class Visit>
void visitJsonFields(MapPlaces& r, Visit&& field) {
    field("width", r.width);
    field("height", r.height);
    field("points", r.points);
    field("names", r.names);
}

// The places file, or an empty map of the default size (and a log line) when it is missing,
// cannot be read, does not bind or has a size that is not above 0.
MapPlaces readMapPlaces(const ContentSource& source);

}  // namespace brisklet
