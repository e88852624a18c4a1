#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native Linux build (unit
# tests, OpenGL rendering and window tests, end-to-end runs and the fault matrix of spritebench-gl)
# and the Windows cross build (its tests and both .exe deliverables under Wine), all on a private
# Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
source scripts/xvfb.sh

if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  start_private_xvfb
fi
cleanup() {
  tests/wine/run_under_wine.sh --prefix build/windows/wineprefix --stop || true
  stop_private_xvfb
}
trap cleanup EXIT

echo "== Native Linux build"
cmake --preset linux
cmake --build --preset linux
ctest --preset linux -j2

echo "== Windows cross build, tests under Wine"
scripts/build_mingw_libpng.sh
cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j2
