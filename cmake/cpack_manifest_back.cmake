# Run by cpack once it has staged the package's files: the manifest it left
# lists the package's paths, which were never installed; the one kept by
# cpack_manifest_aside.cmake goes back, or none when there was none.
set(manifest "${CPACK_TARNWICK_INSTALL_MANIFEST}")
if(EXISTS "${manifest}.kept")
  file(RENAME "${manifest}.kept" "${manifest}")
else()
  file(REMOVE "${manifest}")
endif()
