#pragma once
// The pieces of the shell's scenes, one builder per scene (registered by ShellScenes.cpp) and
// the screens more than one scene shares.

#include <string>
#include <string_view>

namespace brisklet {

class Engine;
class ScreenObject;
class alpha_menu;
class HelpCtrl;

inline constexpr std::string_view kMapScene = "AR_schoool_preview_map";

void buildTitleScene(Engine& engine);
void buildTopMenuScene(Engine& engine);
// A course menu: its title, its return button and the package screen of `catalogue`.
void buildCourseMenuScene(Engine& engine, const std::string& title, const std::string& catalogue);
void buildMapScene(Engine& engine);

// The debug panel: a top-level canvas of its own, drawn over everything.
void addDebugPanel(Engine& engine);
// The help screen, shown by itself on the first start, opened by the menu's help button.
HelpCtrl& addHelpScreen(Engine& engine, ScreenObject& canvas);
// The loading indicator the menus show before a package's AR scene loads.
ScreenObject* addLoadingIndicator(ScreenObject& canvas, const std::string& name);

}  // namespace brisklet
