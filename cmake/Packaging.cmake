# Installation and the Debian package: `cmake --build build --target package` writes
# build/zurv-woning_<version>_<arch>.deb with the host program, the module, the desktop entry,
# its icon, the README and the module's help. Included last from the top-level CMakeLists.
include(GNUInstallDirs)

# The module is loaded at run time by file name, never linked, so it lives in a folder of its own
# under the library folder; the host finds it there relative to its own folder.
set(WONING_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/zurv")
file(RELATIVE_PATH WONING_MODULE_RELATIVE_DIR "/${CMAKE_INSTALL_BINDIR}" "/${WONING_MODULE_INSTALL_DIR}")
target_compile_definitions(woning_host PRIVATE WONING_MODULE_RELATIVE_DIR="${WONING_MODULE_RELATIVE_DIR}")

install(TARGETS zurv-host woning-shots RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS Woning LIBRARY DESTINATION ${WONING_MODULE_INSTALL_DIR} COMPONENT runtime)
install(FILES packaging/zurv-host.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
install(FILES packaging/zurv-host.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning COMPONENT runtime)
# The module's own help, also built into the library, to read or print outside the window.
install(FILES ui/help/eigen-woning.html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zurv-woning)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zurv")
set(CPACK_PACKAGE_CONTACT "Zurv ontwikkeling <ontwikkeling@zurv.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Eigen Woning module of the Zurv suite for the Dutch income-tax return of 2013")
set(CPACK_PACKAGE_DESCRIPTION "The module in which a tax preparer records a client's owner-occupied homes, \
loans, shares and the borrowing rule, and the host program zurv-host that creates databases, lists \
clients, opens the module and prints a PDF overview of a client's home figures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build's debug information stays in the build tree; the package carries stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Qt (whose libqt6gui6 also holds the platform plug-ins), SQLite and the C++ run time come from
# the programs' own links; the report's typeface is loaded at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
