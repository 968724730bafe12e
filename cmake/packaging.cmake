# Installing and packaging: `cmake --install BUILD --prefix PREFIX` puts both
# viewers in PREFIX/bin, the manual page in PREFIX/share/man/man1 and the
# copyright and changelog in PREFIX/share/doc/tarnwick; `cpack` in the build
# folder makes a Debian package of the same files. BUILD/install_manifest.txt
# then lists every file and link that the install made, and
# `xargs -d '\n' rm < BUILD/install_manifest.txt` takes them away again.
include(GNUInstallDirs)

find_program(GZIP_EXECUTABLE gzip REQUIRED)

# The manual page and the changelog are installed as Debian ships them:
# compressed with gzip -9n, whose header holds neither name nor time.
set(TARNWICK_DOCS_DIR ${PROJECT_BINARY_DIR}/installed-docs)
set(TARNWICK_MAN_PAGE ${TARNWICK_DOCS_DIR}/tarnwick.1.gz)
set(TARNWICK186_MAN_PAGE ${TARNWICK_DOCS_DIR}/tarnwick186.1.gz)
set(TARNWICK_CHANGELOG ${TARNWICK_DOCS_DIR}/changelog.gz)

# tarnwick_gzip(SOURCE OUTPUT): OUTPUT, SOURCE's name with .gz, is made from SOURCE.
function(tarnwick_gzip source output)
  get_filename_component(uncompressed ${output} NAME_WLE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${uncompressed}
    WORKING_DIRECTORY ${TARNWICK_DOCS_DIR}
    DEPENDS ${source}
    VERBATIM)
endfunction()

file(MAKE_DIRECTORY ${TARNWICK_DOCS_DIR})
tarnwick_gzip(${PROJECT_SOURCE_DIR}/man/tarnwick.1 ${TARNWICK_MAN_PAGE})
tarnwick_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${TARNWICK_CHANGELOG})
# tarnwick186 is the same program: one page serves both names. The link is
# made here and installed as a file, so that the manifest lists it.
add_custom_command(OUTPUT ${TARNWICK186_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E create_symlink tarnwick.1.gz tarnwick186.1.gz
  WORKING_DIRECTORY ${TARNWICK_DOCS_DIR}
  DEPENDS ${TARNWICK_MAN_PAGE}
  VERBATIM)
add_custom_target(installed_docs ALL
  DEPENDS ${TARNWICK_MAN_PAGE} ${TARNWICK186_MAN_PAGE} ${TARNWICK_CHANGELOG})

install(TARGETS tarnwick tarnwick186 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TARNWICK_MAN_PAGE} ${TARNWICK186_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${TARNWICK_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tarnwick Team <team@tarnwick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for a bulletin board's caller log")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwick shows the newest 700 lines of a bulletin board's caller log, newest\n"
  "first, each coloured by the kind of event that it records, in a framed 80 x 25\n"
  "screen on a text terminal. It only ever reads the log, so it can run beside\n"
  "the live board.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the runtime libraries from the binaries
# themselves: libtinfo6 and the C library (the C++ runtime is linked in; with
# TARNWICK_STATIC_TINFO, the terminfo library too, and libtinfo6 drops out).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack installs into its own staging folder, which rewrites the build's
# install_manifest.txt with the package's paths; these put back the manifest
# of the last real install around it.
set(CPACK_TARNWICK_INSTALL_MANIFEST ${CMAKE_BINARY_DIR}/install_manifest.txt)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_manifest_aside.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_manifest_back.cmake)
include(CPack)

# The package is what a sysop installs: the plain build's. A sanitized build
# runs the same suite but not this test again.
if(BUILD_TESTING AND NOT TARNWICK_SANITIZE)
  # Installs into a scratch prefix, builds, checks and unpacks the package,
  # runs the installed viewers and reads their page, and removes the install
  # by its manifest.
  add_test(NAME package.install_and_deb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh
      ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${PROJECT_VERSION})
  set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
