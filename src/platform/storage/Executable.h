#pragma once
// The running executable's own files: its path, and the modules (shared libraries of the app)
// it opens only when first needed, so that a start that needs none loads none of their
// libraries.

#include <filesystem>
#include <string>

#include "platform/base/Result.h"

namespace brisklet {

// The executable of this process, as the kernel names it; empty when it cannot be read.
std::filesystem::path runningExecutable();

// Opens a module and gives its entry function, or why the module did not open. The module is
// looked for in the folder the environment variable BRISKLET_MODULE_DIR names, when set, and
// only there; otherwise where an installed app keeps it (`fromExecutable`, relative to the
// executable's folder), then where the build made it (`built`, whose file name it has
// everywhere). The module stays loaded.
Result<void*> openModule(const std::filesystem::path& built,
                         const std::filesystem::path& fromExecutable, const char* entryName);

// openModule, then the entry called for the module's face (the table of functions it returns);
// `what` names the module in the error.
template <class Face>
Result<const Face*> openModuleFace(const char* what, const std::filesystem::path& built,
                                   const std::filesystem::path& fromExecutable,
                                   const char* entryName) {
    Result<void*> entry = openModule(built, fromExecutable, entryName);
    if (!entry.ok())
        return Error{"cannot load the " + std::string(what) + " module: " + entry.error()};
    return reinterpret_cast<const Face* (*)()>(*entry)();
}

}  // namespace brisklet
