#!/usr/bin/env bash
# Installs the Debian packages one command of the project needs, and nothing for the others; safe to
# run again (only what is missing is installed). Every package is named: none is counted on to come
# along with another, nor with the base system beyond Debian's minbase.
#   install_deps.sh run [--backports-lavapipe] [VARIANT]   what ./run.sh VARIANT builds and runs
#                                                          (VARIANT as for run.sh; default gl)
#   install_deps.sh test                                   everything: ./test.sh and the fuzz scripts
#   install_deps.sh windows-libpng                         what scripts/build_mingw_libpng.sh needs
#   install_deps.sh web-libpng                             what scripts/build_web_libpng.sh needs
#   install_deps.sh --list COMMAND...                      prints the packages, one a line, and
#                                                          installs nothing
# The variants that run on the backports' lavapipe (d3d12, --backports-lavapipe) and the tests also get
# it unpacked into build/deps (scripts/backports_lavapipe.sh).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/variants.sh"
usage="usage: install_deps.sh [--list] (run [--backports-lavapipe] [$(variant_names | sed 's/ / | /g')] | test | windows-libpng | web-libpng)"

# Building natively: the compilers, CMake and the generator the presets name.
native_build=(build-essential cmake ninja-build)
# The native programs' libraries: libpng (whose CMake module also takes zlib), Xlib for the window,
# and OpenGL through GLVND, as CMake's OpenGL::GL and OpenGL::GLX targets take it: libOpenGL
# (libopengl-dev), libGLX (libglx-dev) and the GL headers (libgl-dev).
native_libraries=(libpng-dev zlib1g-dev libx11-dev libgl-dev libglx-dev libopengl-dev)
# Every build carries the Vulkan back end, for spritebench-results names any renderer: the Vulkan
# headers and volk (which the cross build also reads from this machine), and the GLSL compiler for its
# shaders.
vulkan_build=(libvulkan-dev libvulkan-volk-dev glslang-tools)
# spritebench-results' JSON and command line: header-only, for the native and the cross build alike.
results_build=(nlohmann-json3-dev libcli11-dev)
# The Windows cross build: mingw-w64 with posix threads and its binutils (windres, strip, objdump),
# CMake and Ninja for it and for libpng's own build, which scripts/build_mingw_libpng.sh makes from
# Debian's source package (apt-get source needs dpkg-dev) against mingw's zlib.
windows_build=(cmake ninja-build gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev dpkg-dev)
# The browser programs: Debian's emscripten (clang, lld and binaryen with prebuilt system libraries;
# it runs on Node.js and Python), CMake and Ninja, and dpkg-dev for the source packages
# scripts/build_web_libpng.sh builds libpng and zlib from.
web_build=(emscripten nodejs python3 cmake ninja-build dpkg-dev)
# Running them: a web server (Python's), Chromium, and npm for playwright-core, which drives it
# (tests/browser/package-lock.json). Node.js from elsewhere may bring its own npm.
web_runtime=(python3 chromium)
if ! command -v npm >/dev/null 2>&1; then web_runtime+=(npm); fi
# A display to run on: Xvfb when there is none, and xdpyinfo, with which run.sh asks whether there is.
display=(xvfb x11-utils)
# OpenGL on the processor: Mesa's llvmpipe behind GLVND's libGL and GLX, natively and under Wine
# (its opengl32, and Direct3D 9 and 11, which Wine draws with OpenGL).
gl_runtime=(libgl1 libglx-mesa0 libgl1-mesa-dri)
# Vulkan: the loader and Mesa's lavapipe, natively and through Wine's winevulkan. The backports'
# lavapipe runs on the libraries this one brings.
vulkan_runtime=(libvulkan1 mesa-vulkan-drivers)
# Windows programs run under 64-bit Wine. Its X11 driver loads the X extensions' libraries when they
# are there (window placement, the cursor, input, display modes) and Wine only recommends them.
wine_runtime=(wine wine64 libxrender1 libxrandr2 libxi6 libxfixes3 libxcursor1 libxcomposite1 libxinerama1
  libxxf86vm1)
# scripts/backports_lavapipe.sh: Python rewrites the unpacked package's ICD file.
backports_lavapipe=(python3 "${vulkan_runtime[@]}")
# The native tests: GoogleTest and GoogleMock, Google Benchmark for the microbenchmarks, Python for
# the scripted tests, XTest with which the window tests press keys, xdotool with which the end-to-end
# tests do, ImageMagick for screenshots' pixels, vulkaninfo and the Khronos validation layer every
# Vulkan test runs under, and Chromium for the results page.
native_tests=(libgtest-dev libgmock-dev libbenchmark-dev python3 libxtst-dev xdotool imagemagick vulkan-tools
  vulkan-validationlayers chromium)
# The Windows tests: GoogleTest's sources, built with the cross compiler.
win32_tests=(googletest)
# Fuzzing (fuzz preset, scripts/fuzz_png.sh, scripts/fuzz_report.sh): clang with libFuzzer and the
# sanitizers' runtimes, and LLVM's archiver, which CMake takes for clang whenever it is there.
fuzz=(clang libclang-rt-14-dev llvm)

native_program=("${native_build[@]}" "${native_libraries[@]}" "${vulkan_build[@]}" "${results_build[@]}"
  "${display[@]}" "${gl_runtime[@]}")
windows_program=("${windows_build[@]}" "${vulkan_build[@]}" "${results_build[@]}" "${display[@]}"
  "${gl_runtime[@]}" "${wine_runtime[@]}")

list_only=false
if [[ ${1:-} == --list ]]; then
  list_only=true
  shift
fi
backports=false
browser_driver=false
packages=()
case ${1:-} in
  run)
    shift
    if [[ ${1:-} == --backports-lavapipe ]]; then
      backports=true
      shift
    fi
    variant=${1:-gl}
    [[ $# -le 1 ]] || { echo "$usage" >&2; exit 2; }
    resolve_variant "$variant" || { echo "$usage" >&2; exit 2; }
    if [[ $preset == linux ]]; then
      packages=("${native_program[@]}")
    elif [[ $preset == web ]]; then
      browser_driver=true
      packages=("${web_build[@]}" "${web_runtime[@]}")
    else
      packages=("${windows_program[@]}")
    fi
    # What draws through Vulkan runs on lavapipe: the Vulkan program, and Direct3D 12 through Wine's
    # vkd3d, which samples no texture on the system's lavapipe.
    case ${program%.exe} in
      spritebench-vulkan) packages+=("${vulkan_runtime[@]}") ;;
      spritebench-d3d12) packages+=("${vulkan_runtime[@]}"); backports=true ;;
    esac
    if $backports; then packages+=("${backports_lavapipe[@]}"); fi
    ;;
  test)
    [[ $# -eq 1 ]] || { echo "$usage" >&2; exit 2; }
    packages=("${native_program[@]}" "${windows_program[@]}" "${vulkan_runtime[@]}" "${backports_lavapipe[@]}"
      "${native_tests[@]}" "${win32_tests[@]}" "${fuzz[@]}" "${web_build[@]}" "${web_runtime[@]}")
    backports=true
    browser_driver=true
    ;;
  windows-libpng)
    [[ $# -eq 1 ]] || { echo "$usage" >&2; exit 2; }
    packages=("${windows_build[@]}")
    ;;
  web-libpng)
    [[ $# -eq 1 ]] || { echo "$usage" >&2; exit 2; }
    packages=("${web_build[@]}")
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac

# Each package once, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
  echo "install_deps.sh: installing ${#missing[@]} missing packages: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  # Recommends would bring what nothing here uses; whatever is used is named above.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if $backports; then
  "$(dirname "${BASH_SOURCE[0]}")/backports_lavapipe.sh" install
fi

# The browser driver's npm packages at their locked versions (tests/browser/package-lock.json),
# installed again when the lock changes (node_modules keeps a copy of the lock it was made from).
if $browser_driver; then
  browser="$(dirname "${BASH_SOURCE[0]}")/../tests/browser"
  if ! cmp -s "$browser/package-lock.json" "$browser/node_modules/.spritebench-lock.json"; then
    (cd "$browser" && npm ci --no-audit --no-fund --loglevel=error &&
      cp package-lock.json node_modules/.spritebench-lock.json)
  fi
fi
