#pragma once
// The whole state of the running app as one JSON object: the engine's part (scene, clock,
// screen, objects, log) with the app state, the stored preferences and the addresses opened in
// the browser. Secrets never appear: one that holds a value reads "<hidden>".

#include <nlohmann/json.hpp>

namespace brisklet {

class Engine;

nlohmann::json dumpState(Engine& engine);

}  // namespace brisklet
