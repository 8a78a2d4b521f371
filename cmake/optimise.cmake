# The optimised build of the two programs: link-time optimisation, and with
# GCC a profile-guided build trained on a short "bench" and two perft runs.
#
#   QUILLON_LTO  link engine64 and engine32 with link-time optimisation, and on
#                Linux compile their cores as position-dependent code (default ON
#                with GCC in a Release build without QUILLON_TSAN)
#   QUILLON_PGO  compile their cores from a training profile (default ON as well
#                in a native build; a cross build whose toolchain names an
#                installed emulator can be trained under it when asked)
#
# Only quillon_core64/32 and engine64/32 are touched. The core objects carry
# both the optimiser's intermediate code and ordinary machine code, so the unit
# tests and tools link them as usual (quickly, without link-time optimisation),
# while the two programs are optimised across all files when linked. Profile
# training builds an instrumented copy of each core (quillon_core64_profile,
# engine64_profile, ...), runs it in build/profile/<bits>/, and the real cores
# are compiled from what it counted. The node counts never depend on any of
# this: optimisation changes the speed, not a single search result.
#
# This file also runs as a script (cmake -P) for the training step itself.

if(CMAKE_SCRIPT_MODE_FILE)
  # Training: PROGRAM, PROFILE_DIR and STAMP are passed in, and EMULATOR (the
  # words before the program) for a cross build. Old counts are removed first,
  # since the instrumented program adds to what it finds.
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  file(GLOB old_counts "${PROFILE_DIR}/*.gcda")
  if(old_counts)
    file(REMOVE ${old_counts})
  endif()
  set(kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R" "w" "KQkq" "-")
  foreach(run "bench;6" "perft;5" "perft;4;${kiwipete}")
    execute_process(COMMAND ${emulator} "${PROGRAM}" ${run} WORKING_DIRECTORY "${PROFILE_DIR}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "profile training run '${run}' of ${PROGRAM} failed: ${status}")
    endif()
  endforeach()
  # Every object of the optimised core includes the stamp, so a new profile
  # recompiles them all.
  string(TIMESTAMP now "%Y-%m-%d %H:%M:%S")
  file(WRITE "${STAMP}" "// Profile trained ${now}.\n")
  return()
endif()

# The emulator a cross toolchain names (cmake/toolchains/aarch64-linux-gnu.cmake),
# as one string, if it is installed.
set(quillon_emulator "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 quillon_emulator_program)
  find_program(QUILLON_EMULATOR_PATH ${quillon_emulator_program})
  if(QUILLON_EMULATOR_PATH)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " quillon_emulator)
  endif()
endif()

# The clang route of the ARM cross build links with lld (set by its toolchain
# file), which performs clang's link-time optimisation, ThinLTO.
set(quillon_clang_cross OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CROSSCOMPILING)
  set(quillon_clang_cross ON)
endif()

set(quillon_lto_default OFF)
set(quillon_pgo_default OFF)
# A sanitised build is for finding faults, not for speed.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR quillon_clang_cross) AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QUILLON_TSAN AND NOT QUILLON_ASAN)
  set(quillon_lto_default ON)
  # A cross build can train only under an emulator, and is not trained unless
  # asked: an emulator's timings cannot show what the profile gains on the
  # real processor, and the training there takes several times as long.
  if(NOT CMAKE_CROSSCOMPILING)
    set(quillon_pgo_default ON)
  endif()
endif()
option(QUILLON_LTO "Link engine64 and engine32 with link-time optimisation" ${quillon_lto_default})
option(QUILLON_PGO "Compile the engines' cores from a training profile (bench and perft)" ${quillon_pgo_default})

if(QUILLON_PGO AND (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR (CMAKE_CROSSCOMPILING AND NOT quillon_emulator)))
  message(STATUS "Profile-guided build needs GCC and programs that run on this machine: off")
  set(QUILLON_PGO OFF)
endif()

if(QUILLON_LTO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT quillon_clang_cross)
    message(STATUS "Link-time optimisation is set up for GCC only: off")
    set(QUILLON_LTO OFF)
  else()
    set(quillon_lto_core -flto=auto -ffat-lto-objects)
    set(quillon_lto_program -flto=auto)
    if(quillon_clang_cross)
      set(quillon_lto_core -flto=thin)
      set(quillon_lto_program -flto=thin)
    endif()
    # Archives of optimiser code need the compiler's archiver to be indexed.
    if(CMAKE_CXX_COMPILER_AR AND CMAKE_CXX_COMPILER_RANLIB)
      set(CMAKE_CXX_ARCHIVE_CREATE "\"${CMAKE_CXX_COMPILER_AR}\" qc <TARGET> <LINK_FLAGS> <OBJECTS>")
      set(CMAKE_CXX_ARCHIVE_APPEND "\"${CMAKE_CXX_COMPILER_AR}\" q <TARGET> <LINK_FLAGS> <OBJECTS>")
      set(CMAKE_CXX_ARCHIVE_FINISH "\"${CMAKE_CXX_COMPILER_RANLIB}\" <TARGET>")
    endif()
    foreach(bits 64 32)
      if(TARGET quillon_core${bits} AND TARGET engine${bits})
        target_compile_options(quillon_core${bits} PRIVATE ${quillon_lto_core})
        target_compile_options(engine${bits} PRIVATE ${quillon_lto_program})
        target_link_options(engine${bits} PRIVATE ${quillon_lto_program})
      endif()
    endforeach()
  endif()
endif()

# Position-dependent code: the 32-bit program would otherwise give up a
# register to address its tables. The option goes to every program that links
# a core, since their objects cannot go into a position-independent one.
if(QUILLON_LTO AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(bits 64 32)
    if(TARGET quillon_core${bits} AND TARGET engine${bits})
      target_compile_options(quillon_core${bits} PUBLIC -fno-pie)
      target_link_options(quillon_core${bits} INTERFACE -no-pie)
    endif()
  endforeach()
endif()

if(QUILLON_PGO)
  foreach(bits 64 32)
    if(NOT (TARGET quillon_core${bits} AND TARGET engine${bits}))
      continue()
    endif()
    set(core quillon_core${bits})
    set(profile_core quillon_core${bits}_profile)
    set(profile_engine engine${bits}_profile)
    set(profile_dir ${CMAKE_BINARY_DIR}/profile/${bits})
    set(stamp ${profile_dir}/trained.h)
    file(MAKE_DIRECTORY ${profile_dir})

    # The instrumented core: the same sources, options and libraries.
    get_target_property(core_sources ${core} SOURCES)
    add_library(${profile_core} STATIC EXCLUDE_FROM_ALL ${core_sources})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES
                     INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                     INTERFACE_LINK_OPTIONS INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${core} ${property})
      if(value)
        list(REMOVE_ITEM value -flto=auto -ffat-lto-objects)
        set_property(TARGET ${profile_core} PROPERTY ${property} ${value})
      endif()
    endforeach()
    # Count files are named after the object path below the target's own
    # directory, so that the real core finds them under the same names; the
    # functions inside a file are matched by their order in it rather than by
    # an identifier that would include the object's name.
    set(match_functions --param=profile-func-internal-id=1)
    target_compile_options(${profile_core} PRIVATE -fprofile-generate=${profile_dir} ${match_functions}
      -fprofile-prefix-path=${CMAKE_BINARY_DIR}/CMakeFiles/${profile_core}.dir)
    target_link_options(${profile_core} PUBLIC -fprofile-generate=${profile_dir})

    get_target_property(engine_sources engine${bits} SOURCES)
    get_target_property(engine_options engine${bits} COMPILE_OPTIONS)
    add_executable(${profile_engine} EXCLUDE_FROM_ALL ${engine_sources})
    if(engine_options)
      list(REMOVE_ITEM engine_options -flto=auto)
      target_compile_options(${profile_engine} PRIVATE ${engine_options})
    endif()
    target_link_libraries(${profile_engine} PRIVATE ${profile_core})

    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${profile_engine}> -DPROFILE_DIR=${profile_dir}
              -DSTAMP=${stamp} "-DEMULATOR=${quillon_emulator}" -P ${CMAKE_CURRENT_LIST_FILE}
      DEPENDS ${profile_engine} ${CMAKE_CURRENT_LIST_FILE}
      COMMENT "Training the ${bits}-bit profile (bench and perft)"
      VERBATIM)
    add_custom_target(profile_training${bits} DEPENDS ${stamp})
    add_dependencies(${core} profile_training${bits})

    target_compile_options(${core} PRIVATE -fprofile-use=${profile_dir} -fprofile-partial-training ${match_functions}
      -fprofile-prefix-path=${CMAKE_BINARY_DIR}/CMakeFiles/${core}.dir
      -Wno-missing-profile -include ${stamp})
  endforeach()
endif()

message(STATUS "Optimised engines: link-time optimisation ${QUILLON_LTO}, profile-guided ${QUILLON_PGO}")
