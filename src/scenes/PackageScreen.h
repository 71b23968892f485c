#pragma once
// The package screen of a course menu: its catalogue (read from a content file under the asset
// root), the package dialog with its panels and progress bar, the server chooser.

#include <string>

namespace brisklet {

class Engine;
class ScreenObject;
class alpha_menu;

// Adds the package screen for the catalogue file `catalogue` (relative to the asset root) to
// the menu's canvas.
void addPackageScreen(Engine& engine, ScreenObject& canvas, alpha_menu& menu,
                      const std::string& catalogue);

}  // namespace brisklet
