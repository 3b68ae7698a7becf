# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake).
# Its test programs and tools run here under the compatibility layer through
# build-folder/wine-run, which ctest puts before each of them.
if(SKY_SANITIZE OR SKY_FUZZ OR SKY_BENCH)
  message(FATAL_ERROR "the Windows build has no sanitizers, fuzzers or benchmarks: "
                      "configure it with -DSKY_BENCH=OFF")
endif()

set(SKY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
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
ExternalProject_Add(sky_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSKY_TESTS=OFF -DSKY_BENCH=OFF -DSKY_WIDGET_SETS=headless
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target make-icon
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host-tools/tools/make-icon
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(SKY_HOST_MAKE_ICON ${CMAKE_BINARY_DIR}/host-tools/tools/make-icon)

if(SKY_TESTS)
  # GoogleTest from Debian's sources (package googletest), built with this toolchain.
  set(SKY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SKY_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest_main
endif()
