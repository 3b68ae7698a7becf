# The Windows build: the portable layers, the Win32 widget set and the programs
# made for Windows, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake).
# The test programs and tools run here under the compatibility layer through
# build-folder/wine-run, which ctest puts before each of them.
if(SKY_SANITIZE OR SKY_FUZZ OR SKY_BENCH)
  message(FATAL_ERROR "the Windows build has no sanitizers, fuzzers or benchmarks: "
                      "configure it with -DSKY_BENCH=OFF")
endif()

set(SKY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Listed when ctest runs, once the prefix is there (dev.sh makes it first).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

add_subdirectory(toolkit/graphics)
add_subdirectory(toolkit/widgetset/win32)
add_subdirectory(tools)

if(SKY_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources (package googletest), built with this toolchain.
  set(SKY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SKY_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)  # GTest::gtest_main
  include(GoogleTest)
  add_subdirectory(tests/support)
  add_subdirectory(tests/ellipse)
  add_subdirectory(tests/graphics)
endif()
