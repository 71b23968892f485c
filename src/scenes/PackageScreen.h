#pragma once
// The package screen of a course menu: its catalogue's packages, the package dialog with its
// panels and progress bar, the server chooser.

#include <vector>

#include "content/PackageCatalogue.h"

namespace brisklet {

class ScreenObject;
class alpha_menu;

// Adds the package screen listing `catalogue` (read from the course's catalogue file) to the
// menu's canvas.
void addPackageScreen(ScreenObject& canvas, alpha_menu& menu, std::vector<PackageEntry> catalogue);

}  // namespace brisklet
