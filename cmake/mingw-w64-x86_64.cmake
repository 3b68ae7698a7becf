# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# variant, whose C++ runtime has std::thread and std::mutex). Everything is
# linked statically, so an executable needs only the system's own DLLs.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SkyMingwPrefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SkyMingwPrefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SkyMingwPrefix}-g++-posix)
set(CMAKE_RC_COMPILER ${SkyMingwPrefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SkyMingwPrefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
