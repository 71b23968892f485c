# The browser build's app: brisklet.js and brisklet.wasm from front/web_main.cpp, with the
# platform's JavaScript (src/platform/web/*.js) linked in, and the page that starts it
# (src/front/web/), all in BRISKLET_WEB_SITE. scripts/package-web adds the packaged assets and
# fonts beside them and compresses what a server sends compressed.
set(BRISKLET_WEB_SITE "${PROJECT_BINARY_DIR}/site" CACHE PATH "Where the browser app's files go")

add_executable(brisklet src/front/web_main.cpp)
target_link_libraries(brisklet PRIVATE brisklet_front)
set_target_properties(brisklet PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${BRISKLET_WEB_SITE}")
file(GLOB web_libraries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/*.js)
foreach(library ${web_libraries})
  target_link_options(brisklet PRIVATE "SHELL:--js-library ${library}")
endforeach()
set_property(TARGET brisklet APPEND PROPERTY LINK_DEPENDS ${web_libraries})
target_link_options(brisklet PRIVATE
  -lidbfs.js
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web
  # The heap starts large enough for the title and grows with a package's download and install.
  -sINITIAL_MEMORY=64MB
  -sMAXIMUM_MEMORY=2GB
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,ccall
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/front/web/print.js")

# The page and its start, copied as they are.
foreach(file index.html start.js)
  configure_file(${PROJECT_SOURCE_DIR}/src/front/web/${file} ${BRISKLET_WEB_SITE}/${file} COPYONLY)
endforeach()

# Function names in the .wasm, for the browser's profiler (a benchmark's profile); larger.
option(BRISKLET_WEB_PROFILING "Keep function names in brisklet.wasm for profiling" OFF)
if(BRISKLET_WEB_PROFILING)
  target_link_options(brisklet PRIVATE --profiling-funcs)
endif()

# The browser's twin of bench_recognition_frame, run in headless Chromium by bench/web/bench.js
# from the build tree's web-bench folder (no part of the app's files).
add_executable(brisklet_recognition_frame bench/web/recognition_frame.cpp)
target_link_libraries(brisklet_recognition_frame PRIVATE brisklet_tracking)
set_target_properties(brisklet_recognition_frame PROPERTIES OUTPUT_NAME recognition
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/web-bench")
target_link_options(brisklet_recognition_frame PRIVATE -sENVIRONMENT=web -sINITIAL_MEMORY=256MB)
configure_file(${PROJECT_SOURCE_DIR}/bench/web/recognition.html
  ${PROJECT_BINARY_DIR}/web-bench/recognition.html COPYONLY)
