# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake).
# Its test programs and tools run here under the compatibility layer through
# build-folder/wine-run, which ctest puts before each of them.
if(SKY_SANITIZE OR SKY_FUZZ)
  message(FATAL_ERROR "the Windows build has no sanitizers or fuzzers")
endif()
# Its benchmark is the program itself under the compatibility layer
# (bench/windows), and its tests need GoogleTest's sources (package googletest):
# without them it builds the program alone.
set(SKY_BENCH OFF)
set(SKY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(SKY_TESTS AND NOT EXISTS ${SKY_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(STATUS "no GoogleTest sources in ${SKY_GOOGLETEST_SOURCE}: building without the tests")
  set(SKY_TESTS OFF)
endif()

# The same sources give the same executables, byte for byte: no time stamp in
# the PE header (and no build path inside, as in every build).
add_link_options(-Wl,--no-insert-timestamp)

set(SKY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# The installed layer's 64-bit DLLs, which a prefix's system folder links to.
find_path(SKY_WINE_DLLS kernel32.dll
          PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
                /usr/lib64/wine/x86_64-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SKY_WINE_DLLS)
  set(SKY_WINE_DLLS "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
enable_language(RC)  # the executable's resources, with the toolchain's windres
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Listed when ctest runs, once the prefix is there (dev.sh makes it first).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The icon renderer runs at build time, so it is built for this machine, in a
# build of its own (the headless widget set alone, no tests).
include(ExternalProject)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(HostBuild $(MAKE) make-icon)  # a sub-make, which shares the build's job slots
else()
  set(HostBuild ${CMAKE_COMMAND} --build <BINARY_DIR> --target make-icon)
endif()
ExternalProject_Add(sky_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSKY_TESTS=OFF -DSKY_BENCH=OFF -DSKY_WIDGET_SETS=headless
  BUILD_COMMAND ${HostBuild}
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host-tools/tools/make-icon
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(SKY_HOST_MAKE_ICON ${CMAKE_BINARY_DIR}/host-tools/tools/make-icon)

if(SKY_TESTS)
  # GoogleTest from Debian's sources, built with this toolchain.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SKY_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest_main
endif()

# The benchmark's floor program (bench/windows/wine-bench.sh), built with the program.
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/windows ${CMAKE_BINARY_DIR}/bench/windows)
