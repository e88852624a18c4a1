#!/usr/bin/env bash
# Builds a static libpng for 64-bit Windows from Debian's libpng1.6 source package with the mingw-w64
# toolchain, against zlib from libz-mingw-w64-dev, into build/deps/mingw-libpng. The source is the
# version of the system's own libpng16-16 (apt's candidate, security updates included), so the Windows
# programs carry the same fixes; the version built is kept in build/deps/mingw-libpng/version.
#   build_mingw_libpng.sh           builds it when it is not there or the system's version moved
#   build_mingw_libpng.sh --check   one line, and exit 1, when the version built is not the system's
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/deps"
prefix="$deps/mingw-libpng"

# The system's libpng: the version apt installs (the installed one when apt knows no other).
system_version() {
  local version
  version=$(apt-cache policy libpng16-16 2>/dev/null | awk '$1 == "Candidate:" { print $2; exit }')
  if [[ -z $version || $version == "(none)" ]]; then
    version=$(dpkg-query -W -f='${Version}' libpng16-16 2>/dev/null || true)
  fi
  echo "$version"
}
built_version() { cat "$prefix/version" 2>/dev/null || true; }
complete() { [[ -f "$prefix/lib/libpng16.a" && -f "$prefix/include/png.h" && -n $(built_version) ]]; }

case ${1:-} in
  --check)
    wanted=$(system_version)
    built=$(built_version)
    if [[ -z $wanted ]]; then
      echo "build_mingw_libpng.sh: apt and dpkg know no libpng16-16 to compare the Windows libpng with" >&2
      exit 1
    elif ! complete; then
      echo "build_mingw_libpng.sh: no libpng for Windows in $prefix (the system has $wanted): run scripts/build_mingw_libpng.sh" >&2
      exit 1
    elif [[ $built != "$wanted" ]]; then
      echo "build_mingw_libpng.sh: the Windows libpng is $built, the system's libpng16-16 is $wanted: run scripts/build_mingw_libpng.sh" >&2
      exit 1
    fi
    echo "libpng for Windows $built, as the system's libpng16-16"
    exit 0
    ;;
  "") ;;
  *)
    echo "usage: build_mingw_libpng.sh [--check]" >&2
    exit 2
    ;;
esac

# Tools: apt-get source needs dpkg-dev; the build needs the mingw compilers and zlib.
"$repo/scripts/install_deps.sh" windows-libpng

# apt-get source needs deb-src entries. The base image lists binaries only; add them for the suites
# the machine takes its binaries from (the security archive on its own mirror), in a file of its own.
source "$repo/scripts/debian_sources.sh"
suites=$(debian_sources_entries | awk '$1 == "deb" && $3 ~ /^bookworm(-updates|-security)?$/ && !seen[$3]++ { printf "%s ", $3 }')
debian_sources_add spritebench-deb-src deb-src "${suites:-bookworm}"

wanted=$(system_version)
if [[ -z $wanted ]]; then
  echo "build_mingw_libpng.sh: apt knows no libpng16-16 to take the version from" >&2
  exit 1
fi
if complete && [[ $(built_version) == "$wanted" ]]; then
  exit 0
fi
# The source package's version is the binary's, less a binary-only rebuild's suffix.
source_version=$(apt-cache show "libpng16-16=$wanted" 2>/dev/null |
  awk '/^Source:/ && /\(/ { gsub(/[()]/, "", $3); print $3; exit }')
source_version=${source_version:-${wanted%+b[0-9]*}}

# One folder per version: Debian's revisions share the upstream folder name.
source_root="$deps/src/libpng1.6_$source_version"
source_dir=$(find "$source_root" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' 2>/dev/null | head -n 1 || true)
if [[ -z $source_dir || ! -f $source_root/complete ]]; then
  rm -rf "$source_root"
  mkdir -p "$source_root"
  download=(apt-get source --only-source)
  # Root's downloads go through apt's unprivileged user, which cannot write into a private folder.
  [[ $(id -u) -eq 0 ]] && download=(apt-get -o APT::Sandbox::User=root source --only-source)
  # apt-get source unpacks into the current directory and applies Debian's patches.
  (cd "$source_root" && "${download[@]}" "libpng1.6=$source_version")
  source_dir=$(find "$source_root" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
  touch "$source_root/complete"
fi
if [[ -z $source_dir || ! -f $source_dir/CMakeLists.txt ]]; then
  echo "build_mingw_libpng.sh: no libpng $source_version source tree under $source_root" >&2
  exit 1
fi

build_dir="$deps/build-mingw-libpng"
rm -rf "$build_dir" "$prefix"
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
# Written last: it also marks the folder complete.
echo "$wanted" >"$prefix/version"
echo "libpng for Windows $wanted installed in $prefix"
