#pragma once
// The map's marker: every frame it finds the map point nearest to its own object and moves the
// lesson button onto that point, labelled with the point's name. Points 999 or farther away are
// never chosen; the button then stays on the point found before.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class MapCenter : public ComponentOf<MapCenter> {
public:
    static constexpr std::string_view kTypeName = "MapCenter";
    static constexpr float kFarthest = 999.0f;  // a point must be strictly nearer than this

    std::vector<Ref<ScreenObject>> MapPoints;  // filled at start from MapPointRoot's children
    Ref<ScreenObject> MapPointRoot;
    Ref<ScreenObject> ClosePoint;   // the nearest point, as last found
    Ref<ScreenObject> MapBtnRoot;   // the lesson button
    Ref<Text> MapBtnText;           // its label
    Ref<ScreenObject> FullMapBG;    // the full-size map
    Ref<ScreenObject> LoadingPage;  // shown before the lesson menu loads

    void btn_lesson();
    void mapZoomIn();
    void mapZoomOut();
    void linkToWeb();

    void onStart() override;
    void onFrame() override;
    void fields(Fields& f) override;
};

}  // namespace brisklet
