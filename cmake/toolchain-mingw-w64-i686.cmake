# Cross-compiles TALVEN for 32-bit Windows with Debian's MinGW-w64 (GCC, posix threads, msvcrt).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake
# scripts/build-windows.sh does this and provides GoogleTest built for the same target.
set(TALVEN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
