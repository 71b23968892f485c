#pragma once
// Switches one player between the two intro videos and keeps asking it to play until the
// newly chosen video's position moves.

#include <cstdint>

#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class SchoolVideo : public ComponentOf<SchoolVideo> {
public:
    static constexpr std::string_view kTypeName = "SchoolVideo";

    Ref<VideoPlayer> scrMedia;
    Ref<ScreenObject> VideoUI;
    std::int32_t videoTime = 0;  // ms, the position seen in the last frame
    bool isChange = false;

    void onStart() override;
    void onFrame() override;
    void video_a() { choose("I001.mp4"); }
    void video_b() { choose("I002.mp4"); }
    void fields(Fields& f) override;

private:
    void choose(const std::string& video);
    void requestPlay();
};

}  // namespace brisklet
