#!/usr/bin/env bash
# Sets up a Debian 12 machine for sky, builds it, and runs the program or the tests.
#   ./dev.sh run    install what is missing, build, run the program
#   ./dev.sh test   install what is missing, build, run every test (also under sanitizers)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake pkg-config
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-apps imagemagick openbox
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
}

jobs=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -Wno-dev "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  run)
    install_missing
    build build-run -DCMAKE_BUILD_TYPE=Release -DSKY_TESTS=OFF -DSKY_BENCH=OFF
    if [ -n "${DISPLAY:-}" ]; then
      exec build-run/shell/sky
    fi
    echo "No display (\$DISPLAY is not set): running sky on a private Xvfb instead."
    exec tools/demo-on-xvfb.sh build-run/shell/sky out/demo
    ;;
  test)
    install_missing
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    build build-asan -DSKY_SANITIZE=ON -DSKY_BENCH=OFF
    (cd build-asan && ctest --output-on-failure -j "$jobs")
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
