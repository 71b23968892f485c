# Where `cmake --install` puts the app (FHS places under the prefix) and how CPack packs it as
# a Debian package. The packaged assets are the repository's own (assets/: the icons) and
# those scripts/make-demo-content made, when made.
include(GNUInstallDirs)

set(BRISKLET_ASSET_DIR "${PROJECT_SOURCE_DIR}/demo/assets" CACHE PATH
  "Packaged assets to install (scripts/make-demo-content makes them)")

set(BRISKLET_EXECUTABLES brisklet brisklet-pack brisklet-demo-server brisklet-demo-pages)
install(TARGETS ${BRISKLET_EXECUTABLES} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# What is installed and what `make run` needs (the app, the tools that make the demo content,
# the demo server), without the tests and benchmarks.
add_custom_target(brisklet-ar)
add_dependencies(brisklet-ar ${BRISKLET_EXECUTABLES})
# Camera devices and video files, and video and sound decoding, are modules loaded only when
# first needed.
install(TARGETS brisklet_capture brisklet_decoding LIBRARY DESTINATION ${BRISKLET_MODULES_DIR})
# The app finds them beside its executable, as src/CMakeLists.txt tells it.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brisklet-ar/assets)
install(DIRECTORY ${BRISKLET_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brisklet-ar/assets
  OPTIONAL)
install(FILES packaging/brisklet-ar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/brisklet-ar.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md docs/scripting.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisklet-ar)

set(CPACK_PACKAGE_NAME brisklet-ar)
set(CPACK_PACKAGE_VENDOR "Brisklet AR")
set(CPACK_PACKAGE_CONTACT "Brisklet AR developers <brisklet-ar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Augmented-reality companion to a printed English course book")
set(CPACK_PACKAGE_DESCRIPTION
  "Log in to the Quillmere learning platform, download a course package and point the camera at a printed page: its lesson video or sound plays over the camera picture.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries come from what the executables link (dpkg-shlibdeps); what they open at run time
# by name is listed by hand: the fonts, the browser opener.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-cjk, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
