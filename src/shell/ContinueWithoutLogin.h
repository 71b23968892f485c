#pragma once
// The title's "Continue without logging in" control: it shows the start-load object, which arms
// the title's move on to the top menu. Nothing else shows that object, so the title never
// leaves by itself while the learner is typing.

#include "platform/engine/Component.h"
#include "platform/engine/ScreenObject.h"

namespace brisklet {

class ContinueWithoutLogin : public ComponentOf<ContinueWithoutLogin> {
public:
    static constexpr std::string_view kTypeName = "ContinueWithoutLogin";

    Ref<ScreenObject> StartLoad;

    void choose() {
        if (StartLoad) StartLoad->show();
    }
    void fields(Fields& f) override { f.ref("StartLoad", StartLoad); }
};

}  // namespace brisklet
