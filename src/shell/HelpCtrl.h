#pragma once
// The help screen: shows by itself the first time it starts on a device and remembers that in
// the flag file DataRoot + "/help.txt" (written 1 s after it showed); its buttons open and close
// it, play the help video and open the app maker's home page.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"
#include "platform/nodes/VideoPlayer.h"

namespace brisklet {

class HelpCtrl : public ComponentOf<HelpCtrl> {
public:
    static constexpr std::string_view kTypeName = "HelpCtrl";
    static constexpr double kFlagDelay = 1.0;  // seconds shown before the flag is written
    static constexpr std::string_view kFlagContent = " \n";  // the bytes 0x20 0x0A

    Ref<ScreenObject> HelpRoot;   // the help screen
    Ref<ScreenObject> VideoRoot;  // the help video's screen
    Ref<VideoPlayer> scrMedia;    // the help video's player
    std::string VideoName;        // a video packaged with the app, given to the player as it is

    void OpenUI();
    void CloseUI();
    void OpenVideo();
    void CloseVideo();
    void PlayVideo();
    void PauseVideo();
    void GoWeb();

    void onStart() override;
    void fields(Fields& f) override;

private:
    Routine showOnFirstStart();
};

}  // namespace brisklet
