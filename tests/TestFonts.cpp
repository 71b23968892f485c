// Linked into every test executable: before any test runs, fontconfig is pointed at the tests'
// set-up (cmake/TestFonts.cmake), which names only the fonts the project installs, for the tests
// and for every program they start.

#include <cstdlib>

namespace {

[[maybe_unused]] const bool kTestFonts = [] {
#ifdef BRISKLET_TEST_FONTCONFIG
    return ::setenv("FONTCONFIG_FILE", BRISKLET_TEST_FONTCONFIG, 1) == 0;
#else
    return false;  // no set-up: the system's fonts
#endif
}();

}  // namespace
