#!/usr/bin/env bash
# Builds static libpng and zlib for WebAssembly from Debian's libpng1.6 and zlib source packages with
# Debian's emscripten, into build/deps/web-libpng (lib/libpng16.a, lib/libz.a, include/). Emscripten's
# own ports would download them; these are the versions of the system's libpng16-16 and zlib1g (apt's
# candidates), so the browser programs carry the same fixes as the native ones. The versions built are
# kept in build/deps/web-libpng/version.
#   build_web_libpng.sh    builds them when they are not there or the system's versions moved
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/deps"
prefix="$deps/web-libpng"
[[ $# -eq 0 ]] || { echo "usage: build_web_libpng.sh" >&2; exit 2; }

"$repo/scripts/install_deps.sh" web-libpng
# Debian's emcc runs on the system's Node.js, which finds emscripten's modules there.
export NODE_PATH=/usr/share/nodejs

candidate() {
  local version
  version=$(apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" { print $2; exit }')
  if [[ -z $version || $version == "(none)" ]]; then
    version=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)
  fi
  echo "$version"
}
wanted="libpng16-16 $(candidate libpng16-16), zlib1g $(candidate zlib1g)"
complete() { [[ -f "$prefix/lib/libpng16.a" && -f "$prefix/lib/libz.a" && -f "$prefix/include/png.h" ]]; }
if complete && [[ $(cat "$prefix/version" 2>/dev/null) == "$wanted" ]]; then
  exit 0
fi

source "$repo/scripts/debian_sources.sh"
suites=$(debian_sources_entries | awk '$1 == "deb" && $3 ~ /^bookworm(-updates|-security)?$/ && !seen[$3]++ { printf "%s ", $3 }')
debian_sources_add spritebench-deb-src deb-src "${suites:-bookworm}"

# The source tree of a binary package's version, unpacked (with Debian's patches) once per version.
source_tree() {
  local binary=$1 source=$2 version source_version root dir
  version=$(candidate "$binary")
  source_version=$(apt-cache show "$binary=$version" 2>/dev/null |
    awk '/^Source:/ && /\(/ { gsub(/[()]/, "", $3); print $3; exit }')
  source_version=${source_version:-${version%+b[0-9]*}}
  root="$deps/src/${source}_${source_version#*:}"
  if [[ ! -f $root/complete ]]; then
    rm -rf "$root"
    mkdir -p "$root"
    local download=(apt-get source --only-source)
    [[ $(id -u) -eq 0 ]] && download=(apt-get -o APT::Sandbox::User=root source --only-source)
    (cd "$root" && "${download[@]}" "$source=$source_version" >&2)
    touch "$root/complete"
  fi
  dir=$(find "$root" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [[ -n $dir ]] || { echo "build_web_libpng.sh: no $source source tree under $root" >&2; exit 1; }
  echo "$dir"
}
png_source=$(source_tree libpng16-16 libpng1.6)
zlib_source=$(source_tree zlib1g zlib)

build="$deps/build-web-libpng"
rm -rf "$build" "$prefix"
mkdir -p "$build/zlib" "$build/png" "$prefix/lib" "$prefix/include"
flags=(-O2 -w)
# zlib: its library sources, no configure step (emscripten's headers have unistd.h and friends).
zlib_files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees
  uncompr zutil)
for name in "${zlib_files[@]}"; do
  emcc "${flags[@]}" -DHAVE_UNISTD_H -c "$zlib_source/$name.c" -o "$build/zlib/$name.o"
done
emar rcs "$prefix/lib/libz.a" "$build"/zlib/*.o
cp "$zlib_source/zlib.h" "$zlib_source/zconf.h" "$prefix/include/"

# libpng: its library sources with the configuration libpng ships prebuilt (the default options).
cp "$png_source/scripts/pnglibconf.h.prebuilt" "$build/png/pnglibconf.h"
png_files=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite
  pngwtran pngwutil)
for name in "${png_files[@]}"; do
  emcc "${flags[@]}" -I"$build/png" -I"$prefix/include" -c "$png_source/$name.c" -o "$build/png/$name.o"
done
emar rcs "$prefix/lib/libpng16.a" "$build"/png/*.o
cp "$png_source/png.h" "$png_source/pngconf.h" "$build/png/pnglibconf.h" "$prefix/include/"

complete || { echo "build_web_libpng.sh: the build left no libraries in $prefix" >&2; exit 1; }
# Written last: it also marks the folder complete.
echo "$wanted" >"$prefix/version"
echo "libpng and zlib for WebAssembly ($wanted) installed in $prefix"
