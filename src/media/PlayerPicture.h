#pragma once
// Shows the shared player's picture on a raw image of the screen layer: the player draws only
// into its first output surface, the page's media surface.

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class PlayerPicture : public ComponentOf<PlayerPicture> {
public:
    static constexpr std::string_view kTypeName = "PlayerPicture";

    Ref<VideoPlayer> scrMedia;

    void onLateFrame() override;
    void fields(Fields& f) override { f.ref("scrMedia", scrMedia); }
};

}  // namespace brisklet
