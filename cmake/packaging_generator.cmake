# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  if(CPACK_QUILLON_VERSIONED_PROGRAM)
    include(${CPACK_QUILLON_SOURCE_DIR}/cmake/deb_depends_versions.cmake)
  endif()
endif()
