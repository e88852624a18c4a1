#!/usr/bin/env bash
# Builds a static libpng for 64-bit Windows from Debian's libpng1.6 source package with the mingw-w64
# toolchain, against zlib from libz-mingw-w64-dev, into build/deps/mingw-libpng. Safe to run again:
# does nothing when the library is already there.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/deps"
prefix="$deps/mingw-libpng"

if [[ -f "$prefix/lib/libpng16.a" && -f "$prefix/include/png.h" ]]; then
  exit 0
fi

# Tools: apt-get source needs dpkg-dev; the build needs the mingw compilers and zlib. The project's
# installer has them all.
"$repo/scripts/install_deps.sh" windows-libpng

# apt-get source needs a deb-src entry for bookworm. The base image lists binaries only; add one with
# the mirror and key of the machine's own entry, in a file of its own.
source "$repo/scripts/debian_sources.sh"
debian_sources_add spritebench-deb-src deb-src "bookworm bookworm-updates"

mkdir -p "$deps/src"
source_dir=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | sort | tail -n 1)
if [[ -z $source_dir ]]; then
  # apt-get source unpacks into the current directory and applies Debian's patches.
  (cd "$deps/src" && apt-get source --only-source libpng1.6/bookworm)
  source_dir=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | sort | tail -n 1)
fi
if [[ -z $source_dir || ! -f $source_dir/CMakeLists.txt ]]; then
  echo "build_mingw_libpng.sh: no libpng source tree under $deps/src" >&2
  exit 1
fi

build_dir="$deps/build-mingw-libpng"
rm -rf "$build_dir"
SPRITEBENCH_BUILDING_DEPS=1 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
SPRITEBENCH_BUILDING_DEPS=1 cmake --build "$build_dir"
SPRITEBENCH_BUILDING_DEPS=1 cmake --install "$build_dir"

if [[ ! -f "$prefix/lib/libpng16.a" ]]; then
  echo "build_mingw_libpng.sh: the build did not produce $prefix/lib/libpng16.a" >&2
  exit 1
fi
echo "libpng for Windows installed in $prefix"
