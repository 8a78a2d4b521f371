# Gives the plain package names of CPACK_DEBIAN_PACKAGE_DEPENDS their lowest
# versions, as dpkg-shlibdeps would, for a program it cannot read: one built
# for another processor, without that processor's dpkg database (the ARM cross
# build). Included by cmake/packaging_generator.cmake when cpack makes the
# .deb.
#
# The program's version needs (readelf -V: GLIBC_2.34 of libc.so.6, ...) are
# looked up in the build machine's symbols files of the same libraries, which
# say in which version of the package each version tag came. A name that
# already has a version, or none of whose tags is found, is kept as it is.
#
#   CPACK_QUILLON_VERSIONED_PROGRAM  the program (in the build folder)
#   CPACK_QUILLON_READELF            GNU readelf

set(quillon_package_of_libc.so.6 libc6)
set(quillon_package_of_libm.so.6 libc6)
set(quillon_package_of_libstdc++.so.6 libstdc++6)
set(quillon_package_of_libgcc_s.so.1 libgcc-s1)

execute_process(COMMAND "${CPACK_QUILLON_READELF}" -V "${CPACK_QUILLON_VERSIONED_PROGRAM}"
                OUTPUT_VARIABLE quillon_needs RESULT_VARIABLE quillon_status ERROR_QUIET)
if(NOT quillon_status EQUAL 0)
  message(WARNING "cannot read the version needs of ${CPACK_QUILLON_VERSIONED_PROGRAM}: Depends without versions")
  return()
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE quillon_host_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)

# Each package's floor is the highest version that any of its tags needs.
string(REGEX MATCHALL "File: [^ \n]+|Name: [^ \n]+" quillon_words "${quillon_needs}")
set(quillon_symbols "")
foreach(word ${quillon_words})
  if(word MATCHES "^File: (.+)$")
    set(quillon_package "${quillon_package_of_${CMAKE_MATCH_1}}")
    set(quillon_symbols "")
    foreach(file "/var/lib/dpkg/info/${quillon_package}:${quillon_host_arch}.symbols"
                 "/var/lib/dpkg/info/${quillon_package}.symbols")
      if(quillon_package AND NOT quillon_symbols AND EXISTS "${file}")
        file(READ "${file}" quillon_symbols)
      endif()
    endforeach()
  elseif(word MATCHES "^Name: (.+)$" AND quillon_symbols)
    string(REGEX REPLACE "([.+])" "\\\\\\1" tag "${CMAKE_MATCH_1}")
    if(quillon_symbols MATCHES "\n ${tag}@${tag} ([^ \n]+)")
      set(version "${CMAKE_MATCH_1}")
      if(NOT DEFINED "quillon_floor_${quillon_package}" OR version VERSION_GREATER "${quillon_floor_${quillon_package}}")
        set("quillon_floor_${quillon_package}" "${version}")
      endif()
    endif()
  endif()
endforeach()

set(quillon_depends "")
string(REPLACE "," ";" quillon_entries "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
foreach(entry ${quillon_entries})
  string(STRIP "${entry}" entry)
  if(entry MATCHES "^[a-z0-9][a-z0-9.+-]*$" AND DEFINED "quillon_floor_${entry}")
    set(entry "${entry} (>= ${quillon_floor_${entry}})")
  endif()
  list(APPEND quillon_depends "${entry}")
endforeach()
list(JOIN quillon_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
