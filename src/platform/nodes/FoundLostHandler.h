#pragma once
// The found/lost handler: while its target is detected or tracked, every Renderer, Collider and
// Canvas on the target's object and below it is enabled; otherwise they are disabled. When it
// starts it is told the target's current status, so what is under a fresh target (including what
// was put there in the frame the handler was attached) starts disabled.

#include "platform/engine/Component.h"
#include "platform/nodes/TrackedTarget.h"

namespace brisklet {

class FoundLostHandler : public ComponentOf<FoundLostHandler>, public TargetStatusListener {
public:
    static constexpr std::string_view kTypeName = "FoundLostHandler";

    void onStart() override;                            // applies the current status
    void onTargetStatus(TargetStatus status) override;  // applies the new status

private:
    void show(bool found);
};

}  // namespace brisklet
