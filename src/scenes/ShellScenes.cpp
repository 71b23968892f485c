#include "scenes/ShellScenes.h"

namespace brisklet {

// FIXME: the shell's scenes are not built yet.
void registerShellScenes(Engine&) {}

}  // namespace brisklet
