# The browser build (web preset): the libraries scripts/build-web-deps built for wasm, found in
# its merged prefix only, and the flags they were built with, which our code must share.
# Include after project(); outside emscripten it does nothing.
if(NOT EMSCRIPTEN)
  return()
endif()

set(BRISKLET_WEB_PREFIX "$ENV{BRISKLET_WEB_PREFIX}" CACHE PATH
    "Merged prefix of the browser build's libraries (scripts/build-web-deps --print-prefix)")
if(NOT EXISTS "${BRISKLET_WEB_PREFIX}/lib/cmake/opencv4/OpenCVConfig.cmake")
  message(FATAL_ERROR "No browser build libraries at \"${BRISKLET_WEB_PREFIX}\": run make web-deps, "
                      "then BRISKLET_WEB_PREFIX=$(scripts/build-web-deps --print-prefix) cmake --preset web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${BRISKLET_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${BRISKLET_WEB_PREFIX}")

# The prefix's .pc files only, never the host's; every library there is static, so each brings
# the libraries it links privately (zlib under libzip and libpng).
set(ENV{PKG_CONFIG_LIBDIR} "${BRISKLET_WEB_PREFIX}/lib/pkgconfig:${BRISKLET_WEB_PREFIX}/share/pkgconfig")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments given to pkg-config")

# As the libraries were built: wasm SIMD (our loops vectorise too) and native wasm exceptions
# (JavaScript-based ones do not link with them). The heap grows with what a package needs.
add_compile_options(-msimd128 -fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# The desktop's own sources, over libraries the browser build does without (libcurl, Pango,
# librsvg, the SDL window); the browser's take their place (Web*.cpp beside them).
set(BRISKLET_DESKTOP_ONLY
  "/(fetch/CurlFetchService|text/FontLibrary|text/PangoTextMeasure|render/TextSurface|render/IconFile|render/DesktopWindow|tracking/DeviceFocus|front/DesktopServers)\\.cpp$")

# What emscripten's C++ library lacks of C++20, in the names the standard gives it.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/src/platform/web/compat)

# OpenCV's universal intrinsics are wasm SIMD only inside OpenCV's own build: its headers give
# other code their scalar stand-ins. Ours (the painter's warping, the tracker's loops) takes the
# real ones, as it takes SSE on the desktop.
add_compile_definitions(CV_WASM_SIMD=1)
add_compile_options("SHELL:-include wasm_simd128.h")
