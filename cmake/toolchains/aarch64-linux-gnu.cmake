# Cross build of engine64 for 64-bit ARM Linux:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#   cmake --build build-arm64 -j2
# The compiler is Debian's g++-aarch64-linux-gnu when it is installed, and
# otherwise clang targeting aarch64-linux-gnu, with the same ARM C and C++
# libraries (libstdc++-12-dev-arm64-cross) and binutils-aarch64-linux-gnu.
# Debian 12 cannot install the GCC cross compiler beside g++-multilib, which
# the 32-bit x86 program needs, so a machine that builds all three programs
# takes the clang route; it links with lld, which also performs clang's
# link-time optimisation (ThinLTO). On an x86 machine the program runs under
# qemu-aarch64 -L /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUILLON_CROSS_TRIPLE aarch64-linux-gnu)

find_program(QUILLON_CROSS_GXX ${QUILLON_CROSS_TRIPLE}-g++)
if(QUILLON_CROSS_GXX)
  set(CMAKE_C_COMPILER ${QUILLON_CROSS_TRIPLE}-gcc)
  set(CMAKE_CXX_COMPILER ${QUILLON_CROSS_GXX})
else()
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${QUILLON_CROSS_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${QUILLON_CROSS_TRIPLE})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Lets the build run the program here (profile training, when asked for).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${QUILLON_CROSS_TRIPLE})
