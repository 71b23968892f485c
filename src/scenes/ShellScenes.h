#pragma once
// The shell's scenes: title, top menu, course menus, map, help.

namespace brisklet {
class Engine;
void registerShellScenes(Engine& engine);
}  // namespace brisklet
