#include "scenes/PackageScreen.h"

namespace brisklet {

// FIXME: the package screen is not built yet.
void addPackageScreen(Engine&, ScreenObject&, alpha_menu&, const std::string&) {}

}  // namespace brisklet
