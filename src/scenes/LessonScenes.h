#pragma once
// The lesson video screen's scenes: the camera hint scene.

namespace brisklet {
class Engine;
void registerLessonScenes(Engine& engine);
}  // namespace brisklet
