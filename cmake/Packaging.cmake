# Installation and the Debian package: `cmake --build build --target package` writes
# build/zurv-woning_<version>_<arch>.deb with the host program, the module, the desktop entry,
# its icon, the README and the module's help. Included last from the top-level CMakeLists.
include(GNUInstallDirs)

# The module is loaded at run time by file name, never linked, so it lives in a private folder of
# its own, Debian's multiarch one where there is a triplet (/usr/lib/x86_64-linux-gnu/zurv); the
# host finds it there relative to its own folder. Outside the library folders the linker searches
# (/usr/lib itself and its direct subfolders) it needs no ldconfig at install.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(WONING_MODULE_INSTALL_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/zurv")
else()
  set(WONING_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/zurv")
endif()
file(RELATIVE_PATH WONING_MODULE_RELATIVE_DIR "/${CMAKE_INSTALL_BINDIR}" "/${WONING_MODULE_INSTALL_DIR}")
target_compile_definitions(woning_host PRIVATE WONING_MODULE_RELATIVE_DIR="${WONING_MODULE_RELATIVE_DIR}")

install(TARGETS zurv-host woning-shots RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS Woning LIBRARY DESTINATION ${WONING_MODULE_INSTALL_DIR} COMPONENT runtime)
install(FILES packaging/zurv-host.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
install(FILES packaging/zurv-host.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning COMPONENT runtime)
# The pages the README links to, at the same place beside it.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning/docs COMPONENT runtime
        FILES_MATCHING PATTERN "*.md")
# The module's own help, also built into the library, to read or print outside the window.
install(FILES ui/help/eigen-woning.html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning COMPONENT runtime)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning COMPONENT runtime)

# Debian keeps manual pages and the changelog compressed, without a time stamp in the gzip header
# (-n), so that a rebuild gives the same package.
find_program(WONING_GZIP gzip REQUIRED)
set(woning_compressed)
foreach(source zurv-host.1 woning-shots.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${source}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${WONING_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/${source} > ${CMAKE_BINARY_DIR}/packaging/${source}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source} VERBATIM)
  list(APPEND woning_compressed ${CMAKE_BINARY_DIR}/packaging/${source}.gz)
endforeach()
add_custom_target(woning_packaging_files ALL DEPENDS ${woning_compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/zurv-host.1.gz ${CMAKE_BINARY_DIR}/packaging/woning-shots.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zurv-woning
        COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zurv-woning)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zurv")
set(CPACK_PACKAGE_CONTACT "Zurv ontwikkeling <ontwikkeling@zurv.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Eigen Woning module of the Zurv suite for the Dutch income-tax return of 2013")
# Lines of the long description stay within 80 characters (Debian policy 3.4.1).
set(CPACK_PACKAGE_DESCRIPTION "The module in which a tax preparer records a client's owner-occupied
homes, loans, shares and the borrowing rule, and the host program zurv-host
that creates databases, keeps the client list, opens the module, checks a
client's figures before filing and prints a PDF overview of them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build's debug information stays in the build tree; the package carries stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Qt (whose libqt6gui6 also holds the platform plug-ins), SQLite and the C++ run time come from
# the programs' own links; the report's typeface and Qt's Dutch translation are loaded at run
# time, and a server's backups are made and restored by pg_dump and pg_restore, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n, postgresql-client")
include(CPack)
