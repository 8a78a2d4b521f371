# cmake --build BUILD --target package: the installation of cmake/install.cmake
# packed by CPack. A Linux build makes a Debian package (quillon_VERSION_ARCH.deb,
# installed under /usr) and a .tar.gz of the same tree; a Windows cross build
# makes a .zip of its one folder.
#
#   QUILLON_DEB_ARCHITECTURE  Debian architecture of the package; by default
#                             that of the target processor (amd64, i386, arm64,
#                             armhf), or dpkg's own for a native build
#   QUILLON_DEB_SHLIBDEPS     find the library dependencies with dpkg-shlibdeps
#                             (default ON for a native build; a cross build's
#                             programs may be unreadable to it)
#   QUILLON_DEB_DEPENDS       the Depends line when QUILLON_DEB_SHLIBDEPS is OFF

# One version for the program and its packages: the one the engine reports.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/shell/engine_state.h quillon_name_line REGEX "EngineName\\[\\] = ")
if(NOT quillon_name_line MATCHES "\"Quillon ([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "no version number in the engine's name: ${quillon_name_line}")
endif()
set(CPACK_PACKAGE_VERSION_MAJOR ${CMAKE_MATCH_1})
set(CPACK_PACKAGE_VERSION_MINOR ${CMAKE_MATCH_2})
set(CPACK_PACKAGE_VERSION_PATCH 0)
set(CPACK_PACKAGE_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})

set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Quillon developers")
set(CPACK_PACKAGE_CONTACT "Quillon developers <quillon@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for WinBoard/XBoard and UCI chess GUIs")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillon is a chess engine: a console program that a chess GUI starts and talks to in the WinBoard/XBoard protocol version 2 or in UCI. It plays within a time control, ponders, analyses, plays from an opening book and knows some pawn endings exactly from its bitbases.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_PACKAGE_FILE_NAME quillon-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB TGZ)

if(CMAKE_CROSSCOMPILING)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" quillon_processor)
  if(quillon_processor MATCHES "^(x86_64|amd64)$")
    set(quillon_deb_arch amd64)
  elseif(quillon_processor MATCHES "^i.86$")
    set(quillon_deb_arch i386)
  elseif(quillon_processor MATCHES "^(aarch64|arm64)$")
    set(quillon_deb_arch arm64)
  elseif(quillon_processor MATCHES "^arm")
    set(quillon_deb_arch armhf)
  else()
    set(quillon_deb_arch ${quillon_processor})
  endif()
  set(quillon_shlibdeps OFF)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE quillon_deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE quillon_dpkg_status)
  if(NOT quillon_dpkg_status EQUAL 0 OR NOT quillon_deb_arch)
    set(quillon_deb_arch amd64)
  endif()
  set(quillon_shlibdeps ON)
endif()
set(QUILLON_DEB_ARCHITECTURE ${quillon_deb_arch} CACHE STRING "Debian architecture of the package")
option(QUILLON_DEB_SHLIBDEPS "Find the package's library dependencies with dpkg-shlibdeps" ${quillon_shlibdeps})
set(QUILLON_DEB_DEPENDS "libc6, libgcc-s1, libstdc++6" CACHE STRING
    "Depends of the package when dpkg-shlibdeps is not used")

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUILLON_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess | scid | chessx | knights | gnome-chess | eboard, polyglot")
if(QUILLON_DEB_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS ${QUILLON_DEB_DEPENDS})
  # The lowest versions come from the program's own version needs.
  find_program(QUILLON_GNU_READELF readelf)
  if(QUILLON_GNU_READELF)
    list(GET QUILLON_WORD_SIZES 0 quillon_first_bits)
    set(CPACK_QUILLON_VERSIONED_PROGRAM ${CMAKE_BINARY_DIR}/engine${quillon_first_bits})
    set(CPACK_QUILLON_READELF ${QUILLON_GNU_READELF})
    set(CPACK_QUILLON_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  endif()
endif()
set(CPACK_SYSTEM_NAME linux-${QUILLON_DEB_ARCHITECTURE})
set(CPACK_PACKAGE_FILE_NAME quillon-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
# The Debian package installs under /usr; the archive unpacks as it is.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/packaging_generator.cmake)
include(CPack)
