# The optimised build of the two programs: link-time optimisation, and a
# profile-guided build trained on a short "bench" and two perft runs. Both
# steps work with GCC and with clang (ThinLTO, linked by lld, the profile
# merged by llvm-profdata).
#
#   QUILLON_LTO  link engine64 and engine32 with link-time optimisation, and on
#                Linux compile their cores as position-dependent code (default ON
#                with GCC or clang in a Release build without sanitisers)
#   QUILLON_PGO  compile their cores from a training profile (default ON as well
#                in a native build; a cross build whose toolchain names an
#                installed emulator can be trained under it when asked)
#
# Only quillon_core64/32 and engine64/32 are touched. With GCC the core objects
# carry both the optimiser's intermediate code and ordinary machine code, so
# the unit tests and tools link them as usual (quickly, without link-time
# optimisation), while the two programs are optimised across all files when
# linked. clang's objects hold intermediate code only: every program that links
# a core links it with lld, which optimises what it takes from the core. Profile
# training builds an instrumented copy of each core (quillon_core64_profile,
# engine64_profile, ...), runs it in build/profile/<bits>/, and the real cores
# are compiled from what it counted. The node counts never depend on any of
# this: optimisation changes the speed, not a single search result.
#
# This file also runs as a script (cmake -P) for the training step itself.

if(CMAKE_SCRIPT_MODE_FILE)
  # Training: PROGRAM, PROFILE_DIR and STAMP are passed in, PROFDATA (the
  # llvm-profdata program) for a clang build and EMULATOR (the words before the
  # program) for a cross build. Old counts are removed first, since the
  # instrumented program adds to what it finds.
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  file(GLOB old_counts "${PROFILE_DIR}/*.gcda" "${PROFILE_DIR}/*.profraw" "${PROFILE_DIR}/quillon.profdata")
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
  if(PROFDATA)
    file(GLOB raw_counts "${PROFILE_DIR}/*.profraw")
    execute_process(COMMAND "${PROFDATA}" merge -o "${PROFILE_DIR}/quillon.profdata" ${raw_counts}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "merging the profile of ${PROGRAM} failed: ${status}")
    endif()
  endif()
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

set(quillon_gcc OFF)
set(quillon_clang OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(quillon_gcc ON)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(quillon_clang ON)
endif()

# clang needs lld for its link-time step, and llvm-profdata to merge the
# training counts; the versioned names of Debian's packages come first.
if(quillon_clang)
  string(REGEX MATCH "^[0-9]+" quillon_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(QUILLON_LLD NAMES ld.lld-${quillon_clang_major} ld.lld)
  find_program(QUILLON_LLVM_PROFDATA NAMES llvm-profdata-${quillon_clang_major} llvm-profdata)
endif()

set(quillon_lto_default OFF)
set(quillon_pgo_default OFF)
# A sanitised build is for finding faults, not for speed.
if((quillon_gcc OR (quillon_clang AND QUILLON_LLD)) AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QUILLON_TSAN
   AND NOT QUILLON_ASAN)
  set(quillon_lto_default ON)
  # A cross build can train only under an emulator, and is not trained unless
  # asked: an emulator's timings cannot show what the profile gains on the
  # real processor, and the training there takes several times as long.
  if(NOT CMAKE_CROSSCOMPILING AND (quillon_gcc OR QUILLON_LLVM_PROFDATA))
    set(quillon_pgo_default ON)
  endif()
endif()
option(QUILLON_LTO "Link engine64 and engine32 with link-time optimisation" ${quillon_lto_default})
option(QUILLON_PGO "Compile the engines' cores from a training profile (bench and perft)" ${quillon_pgo_default})

if(QUILLON_PGO AND ((CMAKE_CROSSCOMPILING AND NOT quillon_emulator) OR NOT (quillon_gcc OR (quillon_clang AND QUILLON_LLVM_PROFDATA))))
  message(STATUS "Profile-guided build needs GCC, or clang with llvm-profdata, and programs that run on this "
                 "machine: off")
  set(QUILLON_PGO OFF)
endif()

# The options of the link-time step, by compiler; the instrumented copies for
# profile training leave them out.
set(quillon_lto_core_options)
set(quillon_lto_program_options)
if(QUILLON_LTO)
  if(quillon_gcc)
    set(quillon_lto_core_options -flto=auto -ffat-lto-objects)
    set(quillon_lto_program_options -flto=auto)
  elseif(quillon_clang AND QUILLON_LLD)
    set(quillon_lto_core_options -flto=thin)
    set(quillon_lto_program_options -flto=thin)
  else()
    message(STATUS "Link-time optimisation needs GCC, or clang with lld: off")
    set(QUILLON_LTO OFF)
  endif()
endif()

if(QUILLON_LTO)
  # Archives of optimiser code need the compiler's archiver to be indexed.
  if(CMAKE_CXX_COMPILER_AR AND CMAKE_CXX_COMPILER_RANLIB)
    set(CMAKE_CXX_ARCHIVE_CREATE "\"${CMAKE_CXX_COMPILER_AR}\" qc <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_CXX_ARCHIVE_APPEND "\"${CMAKE_CXX_COMPILER_AR}\" q <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_CXX_ARCHIVE_FINISH "\"${CMAKE_CXX_COMPILER_RANLIB}\" <TARGET>")
  endif()
  foreach(bits 64 32)
    if(TARGET quillon_core${bits} AND TARGET engine${bits})
      target_compile_options(quillon_core${bits} PRIVATE ${quillon_lto_core_options})
      target_compile_options(engine${bits} PRIVATE ${quillon_lto_program_options})
      target_link_options(engine${bits} PRIVATE ${quillon_lto_program_options})
      # clang's core holds intermediate code only: whatever links it (the
      # tests and tools too) links it with lld.
      if(quillon_clang)
        target_link_options(quillon_core${bits} INTERFACE -fuse-ld=lld)
      endif()
    endif()
  endforeach()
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

    # The instrumented core: the same sources, options and libraries, compiled
    # and linked the ordinary way.
    get_target_property(core_sources ${core} SOURCES)
    add_library(${profile_core} STATIC EXCLUDE_FROM_ALL ${core_sources})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES
                     INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                     INTERFACE_LINK_OPTIONS INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${core} ${property})
      if(value)
        list(REMOVE_ITEM value ${quillon_lto_core_options} -fuse-ld=lld)
        set_property(TARGET ${profile_core} PROPERTY ${property} ${value})
      endif()
    endforeach()
    if(quillon_gcc)
      # Count files are named after the object path below the target's own
      # directory, so that the real core finds them under the same names; the
      # functions inside a file are matched by their order in it rather than
      # by an identifier that would include the object's name.
      set(match_functions --param=profile-func-internal-id=1)
      target_compile_options(${profile_core} PRIVATE -fprofile-generate=${profile_dir} ${match_functions}
        -fprofile-prefix-path=${CMAKE_BINARY_DIR}/CMakeFiles/${profile_core}.dir)
      set(profdata_argument)
    else()
      # clang matches functions by name (and source file), which both cores
      # share; the raw counts are merged into one file after training.
      target_compile_options(${profile_core} PRIVATE -fprofile-generate=${profile_dir})
      set(profdata_argument -DPROFDATA=${QUILLON_LLVM_PROFDATA})
    endif()
    target_link_options(${profile_core} PUBLIC -fprofile-generate=${profile_dir})

    get_target_property(engine_sources engine${bits} SOURCES)
    get_target_property(engine_options engine${bits} COMPILE_OPTIONS)
    add_executable(${profile_engine} EXCLUDE_FROM_ALL ${engine_sources})
    if(engine_options)
      list(REMOVE_ITEM engine_options ${quillon_lto_program_options})
      target_compile_options(${profile_engine} PRIVATE ${engine_options})
    endif()
    target_link_libraries(${profile_engine} PRIVATE ${profile_core})

    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${profile_engine}> -DPROFILE_DIR=${profile_dir}
              -DSTAMP=${stamp} ${profdata_argument} "-DEMULATOR=${quillon_emulator}" -P ${CMAKE_CURRENT_LIST_FILE}
      DEPENDS ${profile_engine} ${CMAKE_CURRENT_LIST_FILE}
      COMMENT "Training the ${bits}-bit profile (bench and perft)"
      VERBATIM)
    add_custom_target(profile_training${bits} DEPENDS ${stamp})
    add_dependencies(${core} profile_training${bits})

    if(quillon_gcc)
      target_compile_options(${core} PRIVATE -fprofile-use=${profile_dir} -fprofile-partial-training ${match_functions}
        -fprofile-prefix-path=${CMAKE_BINARY_DIR}/CMakeFiles/${core}.dir
        -Wno-missing-profile -include ${stamp})
    else()
      # Code the training never reached (the protocol shell) is compiled
      # without counts, which is no fault.
      target_compile_options(${core} PRIVATE -fprofile-use=${profile_dir}/quillon.profdata
        -Wno-profile-instr-unprofiled -include ${stamp})
    endif()
  endforeach()
endif()

message(STATUS "Optimised engines (${CMAKE_CXX_COMPILER_ID}): link-time optimisation ${QUILLON_LTO}, "
               "profile-guided ${QUILLON_PGO}")
