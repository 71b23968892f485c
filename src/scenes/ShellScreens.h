#pragma once
// The pieces of the shell's scenes, one builder per scene (registered by ShellScenes.cpp) and
// the screens more than one scene shares.

#include <string>
#include <string_view>

#include "app/SceneNames.h"
#include "shell/alpha_menu.h"

namespace brisklet {

class Engine;
class ScreenObject;
class HelpCtrl;

inline constexpr std::string_view kMapScene = "AR_schoool_preview_map";

// A course menu: its scene, its package catalogue (under the asset root), the top menu's button
// that opens it, and its name where the catalogue gives none.
struct CourseMenu {
    std::string_view scene;
    const char* catalogue;
    const char* button;     // the top menu's button object
    const char* operation;  // the button's operation
    void (alpha_menu::*open)();
    const char* title;
};

inline constexpr CourseMenu kCourseMenus[] = {
    {scenes::kMenuV1a, "catalogues/v1a.json", "Book1A", "alpha_menu.btn_e_menu",
     &alpha_menu::btn_e_menu, "Book 1A"},
    {scenes::kMenuV1b, "catalogues/v1b.json", "Book1B", "alpha_menu.btn_d_menu",
     &alpha_menu::btn_d_menu, "Book 1B"},
    {scenes::kMenuV1c, "catalogues/v1c.json", "Book1C", "alpha_menu.btn_a_menu",
     &alpha_menu::btn_a_menu, "Book 1C"},
    {scenes::kMenuLesson, "catalogues/lesson.json", "Lessons", "alpha_menu.btn_b_menu",
     &alpha_menu::btn_b_menu, "Lesson videos"},
};

void buildTitleScene(Engine& engine);
void buildTopMenuScene(Engine& engine);
// A course menu: its title, its return button and the package screen of its catalogue.
void buildCourseMenuScene(Engine& engine, const CourseMenu& course);
void buildMapScene(Engine& engine);

// The debug panel: a top-level canvas of its own, drawn over everything.
void addDebugPanel(Engine& engine);
// The help screen, shown by itself on the first start, opened by the menu's help button.
HelpCtrl& addHelpScreen(Engine& engine, ScreenObject& canvas);
// The loading indicator the menus show before a package's AR scene loads.
ScreenObject* addLoadingIndicator(ScreenObject& canvas, const std::string& name);

}  // namespace brisklet
