# Installing and packaging: `cmake --install BUILD --prefix PREFIX` puts both
# viewers in PREFIX/bin and the manual page in PREFIX/share/man/man1; `cpack`
# in the build folder makes a Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS tarnwick tarnwick186 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/tarnwick.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# tarnwick186 is the same program: one page serves both names.
install(CODE "file(CREATE_LINK tarnwick.1
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/tarnwick186.1\" SYMBOLIC)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tarnwick Team <tarnwick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for a bulletin board's caller log")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwick shows the newest 700 lines of a bulletin board's caller log, newest first,\n"
  "each coloured by the kind of event that it records, in a framed 80 x 25 screen on a\n"
  "text terminal. It only ever reads the log, so it can run beside the live board.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the runtime libraries from the binaries
# themselves: libtinfo6 and the C library (the C++ runtime is linked in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(BUILD_TESTING)
  # Installs into a scratch prefix and builds, inspects and unpacks the
  # package; in both, the installed viewers must run and the page must read.
  add_test(NAME package.install_and_deb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh
      ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
