#pragma once
// The script's camera steps, carried out by the tracking service from the next frame on:
//
//   camera page NAME [POSE]  the synthetic camera shows page NAME (pose: centre when left out)
//   camera none              no camera picture
//   camera image FILE        one still picture, every frame
//   camera video FILE        a video file, looped
//
// A page's picture is DataRoot/ARName/NAME.png or .jpg, else AssetRoot/pages/NAME.png, else the
// picture an active dataset keeps of its target NAME.

namespace brisklet {

class Engine;
class ScriptRunner;

void registerCameraSteps(ScriptRunner& runner, Engine& engine);  // the "camera" step

}  // namespace brisklet
