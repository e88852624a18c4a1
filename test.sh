#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native Linux build (unit
# tests, OpenGL rendering and window tests, end-to-end runs and the fault matrix of spritebench-gl, the
# browser programs in Chromium)
# and the Windows cross build (its tests and both .exe deliverables under Wine), all on a private
# Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh test
# The Windows libpng comes first: the native suite's check of the build's packages configures the
# Windows build too.
scripts/build_mingw_libpng.sh
source scripts/xvfb.sh

if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  start_private_xvfb
fi
cleanup() {
  scripts/run_under_wine.sh --prefix build/windows/wineprefix --stop || true
  stop_private_xvfb
}
trap cleanup EXIT

echo "== Browser build (its tests run in the native suite, in Chromium)"
scripts/build_web_libpng.sh
cmake --preset web
cmake --build --preset web

echo "== Native Linux build"
cmake --preset linux
cmake --build --preset linux
check_private_xvfb
ctest --preset linux -j2

echo "== Windows cross build, tests under Wine"
cmake --preset windows
cmake --build --preset windows
check_private_xvfb
ctest --preset windows -j2

echo "== Native build under AddressSanitizer, LeakSanitizer and UBSan"
cmake --preset asan
cmake --build --preset asan
# Mesa unloads its software driver when a display closes, before the leak check runs, and a leak of its
# own (112 bytes at context creation) then shows with no name that a suppression could match. Keeping
# the driver loaded for the whole process leaves those blocks reachable; the ASan runtime must come
# first in the preload list.
mesa_driver=$(find /usr/lib -name swrast_dri.so -print -quit)
check_private_xvfb
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $mesa_driver" ctest --preset asan -L 'unit|gl' -E '^Vulkan' -j2
# The Vulkan driver's tests run on lavapipe, whose LLVM leaks a few blocks per device (any Vulkan
# program does: vkcube shows 112 bytes), and the Vulkan loader unloads it before the leak check, so
# the blocks' frames cannot be named for a suppression. These tests run with every check but the
# leak check (preset asan-vulkan; the validation layer they run under still fails any Vulkan object
# left alive).
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $mesa_driver" ctest --preset asan-vulkan -j2
