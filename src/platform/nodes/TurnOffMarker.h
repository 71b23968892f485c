#pragma once
// The turn-off marker: removes the target's own drawing (the Renderer on the target's object)
// when it is created, so only the target's children are drawn.

#include "platform/engine/Component.h"

namespace brisklet {

class TurnOffMarker : public ComponentOf<TurnOffMarker> {
public:
    static constexpr std::string_view kTypeName = "TurnOffMarker";
    void onCreate() override;
};

}  // namespace brisklet
