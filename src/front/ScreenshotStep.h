#pragma once
// The script's screenshot step: the scene as the script left it, the camera picture and each
// found page's media included, drawn into `screen` and written as PNG.

namespace brisklet {

class Engine;
class ScreenSurface;
class ScriptRunner;

void registerScreenshotStep(ScriptRunner& runner, Engine& engine, ScreenSurface& screen);

}  // namespace brisklet
