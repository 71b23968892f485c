#include "scenes/Scenes.h"

#include "scenes/SelfTestScene.h"

namespace brisklet {

void registerScenes(Engine& engine) { registerSelfTestScene(engine); }

}  // namespace brisklet
