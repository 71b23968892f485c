/*
 * Replaces the script runner's placeholder "screenshot" step with one that draws into the given
 * surface.
 */
#include "front/ScreenshotStep.h"

#include "front/Script.h"
#include "front/TrackedArView.h"
#include "platform/render/ScreenSurface.h"

namespace brisklet {

void registerScreenshotStep(ScriptRunner& runner, Engine& engine, ScreenSurface& screen) {
    // Engine and surface are captured by reference, so both must outlive the runner's use of this
    // step.
    runner.setStep("screenshot", [&engine, &screen](const ScriptRunner::Words& a) -> Result<> {
        if (a.size() != 1) return Error{"usage: screenshot FILE"};
        return screen.screenshot(engine, a[0], {nullptr, nullptr, trackedArView(engine)});
    });
}

}  // namespace brisklet
