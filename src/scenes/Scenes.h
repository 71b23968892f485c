#pragma once
// Every scene of the app, registered by name with the engine.

namespace brisklet {

class Engine;

void registerScenes(Engine& engine);

}  // namespace brisklet
