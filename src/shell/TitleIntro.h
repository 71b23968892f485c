#pragma once
// The title's intro: once the logo has been up for a moment it shows the start-load object,
// which arms the title's move on to the top menu.

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

class TitleIntro : public ComponentOf<TitleIntro> {
public:
    static constexpr std::string_view kTypeName = "TitleIntro";

    Ref<ScreenObject> StartLoad;  // shown when the intro ends
    double introSeconds = 1.0;

    void onStart() override { startRoutine(playIntro()); }
    void fields(Fields& f) override {
        f.ref("StartLoad", StartLoad);
        f.value("introSeconds", introSeconds);
    }

private:
    Routine playIntro() {
        co_await waitSeconds(introSeconds);
        if (StartLoad) StartLoad->show();
    }
};

}  // namespace brisklet
