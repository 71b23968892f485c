#pragma once
// The script's camera steps, carried out by the tracking server from the next frame on:
//
//   camera page NAME [POSE]  the synthetic camera shows page NAME (pose: centre when left out)
//   camera none              no camera picture
//   camera image FILE        one still picture, every frame
//   camera video FILE        a video file, looped
//
// A page's picture is DataRoot/ARName/NAME.png or .jpg, else AssetRoot/pages/NAME.png, else the
// picture an active dataset keeps of its target NAME.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace brisklet {

class Engine;
class ScriptRunner;

void registerCameraSteps(ScriptRunner& runner, Engine& engine);  // the "camera" step

// The synthetic camera shows page NAME in the named pose; an error text when it cannot.
Result<> showPageOnCamera(Engine& engine, const std::string& page,
                          const std::string& pose = "centre");
void showNoCamera(Engine& engine);                         // the camera shows nothing
std::vector<std::string> activePageNames(Engine& engine);  // pages of the active datasets, in order

// The window's keys for a learner without a webcam: F1 to F9 hold page 1 to 9 of the current
// package in front of the synthetic camera, F10 takes it away, F11 turns it to the next pose.
class CameraKeys {
public:
    explicit CameraKeys(Engine& engine) : m_engine(engine) {}
    void key(std::string_view keyName);

private:
    void show();

    Engine& m_engine;
    std::optional<std::string> m_page;
    std::size_t m_pose = 0;
};

}  // namespace brisklet
