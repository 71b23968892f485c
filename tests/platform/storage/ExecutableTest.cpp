// The app's own files: the running executable, and where the modules it opens on first use are
// looked for, in order, with what a module that cannot be opened says.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/storage/Executable.h"
#include "platform/storage/ScopedEnv.h"

namespace brisklet {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

TEST(RunningExecutable, IsThisTestProgram) {
    const fs::path exe = runningExecutable();
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_EQ(exe.filename(), "test_platform_storage");
}

fs::path libraryOf(const void* symbol) {
    Dl_info info{};
    EXPECT_NE(::dladdr(symbol, &info), 0);
    return info.dli_fname;
}

// A library every process here has loaded stands in for a module; its entry is `cos`.
fs::path mathLibrary() {
    return libraryOf(reinterpret_cast<const void*>(static_cast<double (*)(double)>(&::cos)));
}

TEST(OpenModule, LooksBesideTheExecutableThenWhereTheBuildMadeIt) {
    ScopedEnv unset("BRISKLET_MODULE_DIR", nullptr);
    const fs::path library = mathLibrary();
    const fs::path nowhere = "/nonexistent/brisklet" / library.filename();
    // A path relative to the executable's folder that reaches the library from there.
    const fs::path besideExe = library.lexically_relative(runningExecutable().parent_path());
    struct Case {
        fs::path built, fromExecutable;
    };
    // The C library has no `cos`: were it looked in first, the entry would be missing.
    const fs::path cLibrary = libraryOf(reinterpret_cast<const void*>(&::strlen));
    for (const Case& c :
         {Case{nowhere, besideExe}, Case{library, nowhere}, Case{cLibrary, besideExe}}) {
        SCOPED_TRACE(c.fromExecutable.string());
        const Result<void*> opened = openModule(c.built, c.fromExecutable, "cos");
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_NE(*opened, nullptr);
    }
    const Result<void*> missing = openModule(nowhere, nowhere, "cos");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              nowhere.string() + " does not exist; " + nowhere.string() + " does not exist");
    const Result<void*> noEntry = openModule(library, nowhere, "brisklet_no_such_entry");
    ASSERT_FALSE(noEntry.ok());
    EXPECT_EQ(noEntry.error(), library.string() + " has no entry brisklet_no_such_entry");
}

TEST(OpenModule, TheEnvironmentsFolderIsTheOnlyPlaceLookedIn) {
    const fs::path library = mathLibrary();
    {
        ScopedEnv folder("BRISKLET_MODULE_DIR", library.parent_path().c_str());
        const Result<void*> opened = openModule("/nonexistent" / library.filename(), "x", "cos");
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_NE(*opened, nullptr);
    }
    ScopedEnv folder("BRISKLET_MODULE_DIR", "/nonexistent/modules");
    const Result<void*> missing = openModule(library, library, "cos");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "/nonexistent/modules/" + library.filename().string() + " does not exist");
}

}  // namespace
}  // namespace brisklet
