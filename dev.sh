#!/usr/bin/env bash
# Sets up a Debian 12 machine for sky, builds it, and runs the program or the tests.
#   ./dev.sh run    install what is missing, build, run the program
#   ./dev.sh test   install what is missing, build, run every test (also under sanitizers),
#                   the short soak runs and 60 s of fuzzing, then the Windows build's tests
#                   under the compatibility layer
#   ./dev.sh windows  install what is missing and cross-build for 64-bit Windows:
#                   build-windows/shell/sky.exe, which needs no other file
#   ./dev.sh windows run  the same, then run sky.exe under wine (on a private
#                   Xvfb with a screenshot when there is no display)
#   ./dev.sh bench  install what is missing, build for speed, and print every figure: the
#                   raster benchmarks, the real program measured on Xvfb and on a headless
#                   Wayland compositor, the full soak runs,
#                   and the Windows build measured under wine
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake pkg-config
  libx11-dev libxext-dev libx11-xcb-dev libxcb-shm0-dev libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-apps imagemagick openbox
  # The Wayland widget set (its libraries, libdecor for title bars where the compositor
  # draws none, are loaded when it starts) and the headless
  # compositor its tests run on, with wayvnc for a seat's pointer and keyboard, grim
  # for pictures and wtype for keys.
  libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev sway wayvnc grim wtype
  # Accessibility: sd-bus for the AT-SPI bridge; for its tests the buses, a client
  # library and a screen reader.
  libsystemd-dev dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi orca
  # The Windows build: the cross compiler, GoogleTest's sources to build with it, the
  # compatibility layer its programs are tested under, a reader of their resources, and
  # stb's PNG header for their PNG files.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest
  wine wine64 icoutils libstb-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
  # New font packages (the compatibility layer brings some) can leave the system's font
  # cache without DejaVu as sans-serif; rebuilding it restores the match the tests expect.
  "${sudo[@]}" fc-cache -f >/dev/null
  ((${#sudo[@]} == 0)) || fc-cache -f >/dev/null
}

# Only the benchmarks need these: strace, perf and /usr/bin/time measure the running program.
bench_packages=(strace linux-perf time)

jobs=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -Wno-dev "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The Windows build, in build-windows (the tests included): a Release build, so
# that build-windows/shell/sky.exe is the one to ship. The toolchain is named
# when the folder is first configured (later, CMake keeps it and would warn).
build_windows() {
  local toolchain=()
  [ -f build-windows/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
  build build-windows "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release
}

case "${1:-}" in
  run)
    install_missing
    build build-run -DCMAKE_BUILD_TYPE=Release -DSKY_TESTS=OFF -DSKY_BENCH=OFF
    if [ -n "${WAYLAND_DISPLAY:-}${WAYLAND_SOCKET:-}${DISPLAY:-}" ]; then
      exec build-run/shell/sky
    fi
    echo "No display (neither \$WAYLAND_DISPLAY nor \$DISPLAY is set): running sky on a private Xvfb instead."
    exec tools/demo-on-xvfb.sh build-run/shell/sky out/demo
    ;;
  test)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=ON -DSKY_BENCH=ON
    (cd build && ctest --output-on-failure -j "$jobs")
    build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_SANITIZE=ON -DSKY_TESTS=ON -DSKY_BENCH=OFF
    (cd build-asan && ctest --output-on-failure -j "$jobs")
    # The canvas fuzzer for 60 s, from a copy of the seed corpus; findings are kept in out/fuzz.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -Wno-dev -DSKY_SANITIZE=ON -DSKY_FUZZ=ON \
      -DSKY_TESTS=OFF -DSKY_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target canvas_fuzzer
    corpus=$(mktemp -d)
    cp tests/fuzz/corpus/* "$corpus"/
    mkdir -p out/fuzz
    status=0
    build-fuzz/tests/fuzz/canvas_fuzzer -max_total_time=60 -print_final_stats=1 \
      -artifact_prefix=out/fuzz/ "$corpus" >out/fuzz/log 2>&1 || status=$?
    rm -rf "$corpus"
    if [ "$status" -ne 0 ]; then
      tail -n 60 out/fuzz/log >&2
      echo "the canvas fuzzer found a problem (exit $status); the input is in out/fuzz/" >&2
      exit 1
    fi
    grep -E '^(Done|stat::)' out/fuzz/log
    echo "fuzzing: 60 s, no finding"
    # The Windows build's tests under the compatibility layer, in a prefix of the
    # build folder's own, made before the tests start.
    # Its server is started once and kept for the whole run, then ended, so that no
    # test meets a server that is just ending after an idle spell.
    build_windows
    build-windows/wine-run wineserver -k 2>/dev/null || true
    build-windows/wine-run wineserver -w
    trap 'build-windows/wine-run wineserver -k 2>/dev/null || true' EXIT
    build-windows/wine-run wineserver -p </dev/null >/dev/null 2>&1
    build-windows/wine-run cmd /c exit </dev/null >/dev/null 2>&1
    (cd build-windows && ctest --output-on-failure -j "$jobs")
    ;;
  windows)
    install_missing
    build_windows
    echo "built the Windows programs in build-windows (64-bit, static runtime: they need only system DLLs)"
    [ "${2:-}" = run ] || exit 0
    # sky.exe under wine, in the build's own prefix: made on the first run.
    if [ ! -f build-windows/wineprefix/system.reg ]; then
      echo "making wine's prefix build-windows/wineprefix (the first run only; about 20 s)..."
      env -u DISPLAY build-windows/wine-run cmd /c exit </dev/null >/dev/null 2>&1
      # Its server, started without a display, would keep the programs from one.
      build-windows/wine-run wineserver -k 2>/dev/null || true
      build-windows/wine-run wineserver -w
      echo "made it."
    fi
    if [ -n "${DISPLAY:-}" ]; then
      echo "running build-windows/shell/sky.exe under wine on $DISPLAY"
      exec build-windows/wine-run build-windows/shell/sky.exe
    fi
    echo "No display (\$DISPLAY is not set): running sky.exe under wine on a private Xvfb instead."
    # Wine's server and desktop end with that display.
    SKY_DEMO_STOP="build-windows/wine-run wineserver -k" \
      exec tools/demo-on-xvfb.sh build-windows/wine-run out/demo-windows build-windows/shell/sky.exe
    ;;
  bench)
    packages+=("${bench_packages[@]}")
    install_missing
    cmake -S . -B build-bench -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSKY_TESTS=ON -DSKY_BENCH=ON >/dev/null
    cmake --build build-bench -j "$jobs" --target bench_raster bench_program sky test_soak_headless test_soak_x11 \
      bench_wayland bench_wayland_floor_client
    echo "== raster benchmarks (band restore and tick against one memcpy of the band)"
    build-bench/bench/bench_raster --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    echo
    echo "== the real program on Xvfb, without a session bus"
    env -u DBUS_SESSION_BUS_ADDRESS build-bench/bench/program/bench_program build-bench/shell/sky --long-seconds=60
    echo
    echo "== the same with a session bus of its own, the accessibility bridge registered on the accessibility bus"
    bus_dir=$(mktemp -d)
    XDG_RUNTIME_DIR=$bus_dir dbus-run-session -- build-bench/bench/program/bench_program build-bench/shell/sky --rounds=3
    rm -rf "$bus_dir"
    echo
    echo "== the real program on a private headless Wayland compositor (sway), without a session bus"
    env -u DBUS_SESSION_BUS_ADDRESS build-bench/bench/wayland/bench_wayland build-bench/shell/sky \
      build-bench/bench/wayland/bench_wayland_floor_client
    echo
    echo "== the same with a session bus of its own, the accessibility bridge registered on the accessibility bus"
    bus_dir=$(mktemp -d)
    XDG_RUNTIME_DIR=$bus_dir dbus-run-session -- build-bench/bench/wayland/bench_wayland build-bench/shell/sky \
      build-bench/bench/wayland/bench_wayland_floor_client --rounds=3
    rm -rf "$bus_dir"
    echo
    echo "== headless soak: 1,000,000 ticks and 10,000 presses"
    SKY_SOAK_TICKS=1000000 SKY_SOAK_PRESSES=10000 build-bench/tests/soak/test_soak_headless
    echo
    echo "== X11 soak: 60 s under clicks, Space, covering, resizing and minimising"
    SKY_SOAK_SECONDS=60 build-bench/tests/soak/test_soak_x11
    echo
    echo "== the Windows build under wine on Xvfb (figures of wine on this machine, not of Windows)"
    build_windows >/dev/null
    bench/windows/wine-bench.sh build-windows
    ;;
  *)
    echo "usage: $0 run|test|bench|windows [run]" >&2
    exit 2
    ;;
esac
