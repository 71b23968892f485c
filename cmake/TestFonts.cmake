# The fonts the tests see: a fontconfig set-up in the build tree naming only the fonts the
# project installs (scripts/install-deps: DejaVu Sans from fonts-dejavu-core, Noto Sans CJK SC
# from fonts-noto-cjk), in the styles the app sets text in. Whatever else a machine has
# installed (a font that draws the private-use characters, another CJK family) cannot change
# what a test measures or which font a character is set in. The files are found through the
# system's set-up when configuring, and linked into one folder, the only one the set-up names.
#
# Sets BRISKLET_TEST_FONTCONFIG to the set-up's file, which each test executable puts in its
# FONTCONFIG_FILE (tests/TestFonts.cpp); empty (the system's fonts) when fontconfig's tools are
# not installed.
set(BRISKLET_TEST_FONTCONFIG "")
find_program(BRISKLET_FC_LIST fc-list)
find_program(BRISKLET_FC_CACHE fc-cache)
if(NOT BRISKLET_FC_LIST)
  message(STATUS "Test fonts: fc-list not found (Debian package fontconfig); the tests see the "
                 "system's fonts")
  return()
endif()

set(fonts_root ${PROJECT_BINARY_DIR}/test-fonts)
set(fonts_dir ${fonts_root}/fonts)
file(REMOVE_RECURSE ${fonts_dir})
file(MAKE_DIRECTORY ${fonts_dir})
set(font_styles
  "DejaVu Sans:weight=regular:width=normal:slant=roman"
  "DejaVu Sans:weight=bold:width=normal:slant=roman"
  "Noto Sans CJK SC:weight=regular:slant=roman"
  "Noto Sans CJK SC:weight=bold:slant=roman")
foreach(style IN LISTS font_styles)
  execute_process(COMMAND ${BRISKLET_FC_LIST} --format "%{file}\\n" "${style}"
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" found "${found}")
  if(NOT found)
    message(STATUS "Test fonts: none installed for ${style}")
  endif()
  foreach(file IN LISTS found)
    get_filename_component(name ${file} NAME)
    file(CREATE_LINK ${file} ${fonts_dir}/${name} SYMBOLIC)
  endforeach()
endforeach()

set(BRISKLET_TEST_FONTCONFIG ${fonts_root}/fonts.conf)
file(WRITE ${BRISKLET_TEST_FONTCONFIG} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<!-- Written by cmake/TestFonts.cmake: the fonts the project installs, and no other. -->
<fontconfig>
  <dir>${fonts_dir}</dir>
  <cachedir>${fonts_root}/cache</cachedir>
</fontconfig>
")
# The cache made once here, so the tests running side by side do not each scan the fonts.
if(BRISKLET_FC_CACHE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${BRISKLET_TEST_FONTCONFIG}
    ${BRISKLET_FC_CACHE} OUTPUT_QUIET ERROR_QUIET)
endif()
