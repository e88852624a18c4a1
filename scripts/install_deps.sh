#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need beyond the base image, and the backports'
# lavapipe that Wine's Direct3D 12 runs on (scripts/backports_lavapipe.sh). Safe to run again.
set -euo pipefail

packages=(
  # Native build and tests
  build-essential
  cmake
  ninja-build
  pkg-config
  python3
  libpng-dev
  zlib1g-dev
  libx11-dev
  libgl-dev
  libgl1-mesa-dri
  libglx-mesa0
  libgtest-dev
  libbenchmark-dev
  xauth
  x11-utils
  libxtst-dev
  # The Vulkan back end: headers, volk (loads Vulkan when the program starts), the GLSL compiler for its
  # shaders, Mesa's lavapipe to run on, and the Khronos validation layer its tests run under
  libvulkan-dev
  libvulkan-volk-dev
  libvulkan1
  glslang-tools
  mesa-vulkan-drivers
  vulkan-validationlayers
  vulkan-tools
  # spritebench-results: JSON and the command line (header-only, also used by the Windows cross build),
  # and a browser for the test of its HTML page
  nlohmann-json3-dev
  libcli11-dev
  chromium
  # Windows cross build (scripts/build_mingw_libpng.sh) and its tests under Wine
  dpkg-dev
  gcc-mingw-w64-x86-64-posix
  g++-mingw-w64-x86-64-posix
  mingw-w64-x86-64-dev
  libz-mingw-w64-dev
  wine
  wine64
  googletest
  xvfb
  xdotool
  imagemagick
  # Fuzzing the PNG loader (fuzz preset, scripts/fuzz_png.sh): clang with libFuzzer and the sanitizers
  clang
  libclang-rt-14-dev
)

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$(dirname "${BASH_SOURCE[0]}")/backports_lavapipe.sh" install
