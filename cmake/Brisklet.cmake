# Shared helpers: every library is the .cpp files of one folder; every test executable is the
# .cpp files of one tests/ folder, discovered by CTest.
find_package(PkgConfig REQUIRED)

# brisklet_library(NAME DIR [LINKS ...]): a static library of DIR's .cpp files, but for a
# main.cpp, which is an executable's own.
function(brisklet_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(web_)?main\\.cpp$")
  # The platform's and the front's Web*.cpp are the browser build's own; the desktop's own
  # (cmake/Web.cmake names them) are left out of the browser build.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "${BRISKLET_DESKTOP_ONLY}")
  else()
    list(FILTER sources EXCLUDE REGEX "/src/(platform/[a-z]+|front)/Web[^/]*\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A folder that holds no code yet is still a target, so the dependency graph stays whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# brisklet_tests(NAME DIR [LINKS ...]): one GoogleTest executable of DIR's .cpp files, which
# sees only the project's fonts (cmake/TestFonts.cmake, tests/TestFonts.cpp).
function(brisklet_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/TestFonts.cpp)
  if(BRISKLET_TEST_FONTCONFIG)
    target_compile_definitions(${name} PRIVATE
      BRISKLET_TEST_FONTCONFIG="${BRISKLET_TEST_FONTCONFIG}")
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BRISKLET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRISKLET_BINARY_DIR="${PROJECT_BINARY_DIR}"
    BRISKLET_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # Runs of the app keep their log files in the build tree, not in the home folder.
  # AddressSanitizer leaves __tls_get_addr alone: GCC 12's records the thread-local blocks of
  # modules opened at run time (the decoding module) wrongly under this glibc, and LeakSanitizer
  # then crashes at exit reading them, depending on where things landed in memory.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state"
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:intercept_tls_get_addr=0")
endfunction()
