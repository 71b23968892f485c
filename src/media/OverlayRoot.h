#pragma once
// What the video and audio overlay players share: showing and hiding their panel (the root's
// `panel()`), and the mask refresh that every ShowUI starts. 0.1 s after it starts, the refresh
// sets the mask's insets to 0, 0, 0 and an invisible bottom inset from 0.0001 to 0.0009,
// through the root's own SetRect (the video overlay's also logs the offsets).

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

template <class Root>
class OverlayRoot : public ComponentOf<Root> {
public:
    Ref<ScreenObject> MyMask;

    void ShowUI() {
        ScreenObject* panel = root().panel();
        if (panel && !panel->shown()) panel->show();
        this->startRoutine(ReMask());
    }
    void HideUI() {
        ScreenObject* panel = root().panel();
        if (panel && panel->shown()) panel->hide();
    }

private:
    Root& root() { return static_cast<Root&>(*this); }

    Routine ReMask() {
        co_await waitSeconds(0.1);
        root().SetRect(MyMask.get(), 0, 0, 0, this->engine().randomRange(0.0001f, 0.0009f));
    }
};

}  // namespace brisklet
