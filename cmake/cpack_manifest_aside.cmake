# Run by cpack before it installs into its staging folder: keeps the build's
# install manifest, from the last install by hand, for
# cpack_manifest_back.cmake to put back.
set(manifest "${CPACK_TARNWICK_INSTALL_MANIFEST}")
file(REMOVE "${manifest}.kept")
if(EXISTS "${manifest}")
  file(READ "${manifest}" kept)
  file(WRITE "${manifest}.kept" "${kept}")
endif()
