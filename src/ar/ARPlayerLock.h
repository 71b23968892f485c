#pragma once
// The player lock button: toggles the shared player lock, which keeps the current media on
// screen after its page has left the view, and shows the players' movie objects only while
// the lock is set. The button itself shows only while an overlay player is on screen.

#include <string>

#include "platform/engine/Widgets.h"

namespace brisklet {

class ARPlayerLock : public ComponentOf<ARPlayerLock> {
public:
    static constexpr std::string_view kTypeName = "ARPlayerLock";
    static constexpr std::string_view kVideoPlayerRootName = "VideoPlayerRoot";
    static constexpr std::string_view kAudioPlayerRootName = "AudioPlayerRoot";

    Ref<ScreenObject> VideoPlayerRoot;  // found by name when created
    Ref<ScreenObject> AudioPlayerRoot;  // found by name when created
    Ref<ScreenObject> VideoPlayerMovie;
    Ref<ScreenObject> AudioPlayerMovie;
    Ref<Button> ARPlayerLockBtn;
    std::string LockBtnLock = "lock";
    std::string LockBtnUnlock = "unlock";

    void onCreate() override;
    void onFrame() override;
    void SetLock();
    void fields(Fields& f) override;

private:
    ScreenObject* lockButton() const;
};

}  // namespace brisklet
