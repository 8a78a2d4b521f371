# The bitbases and the opening book of a cross build. Their generators must
# run on the build machine, so this configures the same source natively in
# host-tools/ (64-bit core, no tests), lets that build make the data files
# exactly as a native build does, and copies them beside the program.
if(NOT QUILLON_DATA)
  return()
endif()
include(ExternalProject)

if(CMAKE_GENERATOR MATCHES "Makefiles")
  # $(MAKE) shares the outer make's job slots.
  set(QUILLON_HOST_BUILD $(MAKE) bitbases opening_book)
else()
  set(QUILLON_HOST_BUILD ${CMAKE_COMMAND} --build <BINARY_DIR> --target bitbases opening_book)
endif()

ExternalProject_Add(host_data
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  PREFIX ${CMAKE_BINARY_DIR}/host-tools/stamp
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUILLON_WORD_SIZES=64 -DQUILLON_TESTS=OFF
             -DQUILLON_TSAN_PROGRAM=OFF -DQUILLON_DATA=ON
  BUILD_COMMAND ${QUILLON_HOST_BUILD}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ${CMAKE_COMMAND} -DFROM=<BINARY_DIR> -DTO=${CMAKE_BINARY_DIR}
                  -P ${CMAKE_SOURCE_DIR}/cmake/copy_data.cmake)
