#pragma once
// The engine's part of a state dump: the scene, the clock, the screen and every object with its
// components, as one JSON object. The app adds its own keys (app state, preferences, ...).

#include <nlohmann/json.hpp>

namespace brisklet {

class Engine;
class ScreenObject;
class Component;

nlohmann::json dumpEngine(const Engine& engine);        // scene, frame, time, screen, objects, log
nlohmann::json dumpObject(const ScreenObject& object);  // one object, without its children
nlohmann::json dumpComponent(Component& component);

}  // namespace brisklet
