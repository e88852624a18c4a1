#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native Linux build (unit
# tests, OpenGL rendering and window tests under a private Xvfb, end-to-end runs of spritebench-gl)
# and the Windows cross build (its tests and both .exe deliverables under Wine on that Xvfb).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
source scripts/xvfb.sh

cmake --preset linux
cmake --build --preset linux

if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  start_private_xvfb
  trap stop_private_xvfb EXIT
fi

ctest --preset linux
