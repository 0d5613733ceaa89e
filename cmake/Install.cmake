# Where `cmake --install` puts things (the usual GNU places) and the Debian package that
# `cpack -G DEB` builds from them. The programs go to bin/, the module and the automation
# runtime it shares with the host to a private library folder, the docs and man pages to
# share/. Each target's install() rule sits beside the target; this file holds what they share.
include(GNUInstallDirs)

# The module's folder: private to the package, found by the programs through their RPATH.
set(MOVIRO_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/moviromenu)
# The module as seen from the programs' folder, so an installed host registers the installed one.
file(RELATIVE_PATH MOVIRO_INSTALLED_MODULE
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${MOVIRO_INSTALL_PRIVATE_LIBDIR}/libmoviromenu.so)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${MOVIRO_INSTALL_PRIVATE_LIBDIR}")

install(FILES README.md docs/automation.md docs/companion-protocol.md docs/file-format.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES
    docs/man/moviromenu.1
    docs/man/moviromenu-window.1
    docs/man/moviromenu-scan.1
    docs/man/moviro-db.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME moviromenu)
set(CPACK_PACKAGE_VENDOR "moviromenu")
set(CPACK_PACKAGE_CONTACT "moviromenu developers <moviromenu@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Flash movie list module with its host, window program and database tools")
set(CPACK_PACKAGE_DESCRIPTION
  "A module that finds the Flash movies of a web page, lists them in a window and hands the ticked ones to a companion download manager, with a host program that plays the browser's part, the window program, a page scanner and the collection database tool.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY moviromenu)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies are worked out from the binaries; the Chinese font and Qt's
# translations are data the window needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)
