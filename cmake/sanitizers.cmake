# AddressSanitizer with UndefinedBehaviorSanitizer: engine64, the tools and
# the unit tests (everything linked against the 64-bit core) stop at the first
# out-of-bounds access, use after free or undefined operation, with a report
# on standard error that the protocol tests fail on.
option(QUILLON_ASAN "Build engine64 and the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLON_ASAN)
  if(QUILLON_TSAN)
    message(FATAL_ERROR "QUILLON_ASAN and QUILLON_TSAN instrument the same program; choose one")
  endif()
  list(APPEND QUILLON_FLAGS_64 -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer -g
       # GCC's flow analysis of instrumented library code (std::regex) warns
       # of uninitialised values that are not.
       $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()
