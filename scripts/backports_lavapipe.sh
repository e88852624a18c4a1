#!/usr/bin/env bash
# Lavapipe (Mesa's Vulkan on the processor) from Debian's bookworm-backports, unpacked into the build
# tree beside the system's own. Wine's Direct3D 12 (its vkd3d) samples textures only on a Vulkan device
# with VK_EXT_descriptor_indexing, which Debian 12's lavapipe lacks; the system's Mesa, which OpenGL,
# Direct3D 9 and Vulkan run on, stays as it is. A program runs on this lavapipe when the Vulkan loader
# is given its ICD file: VK_ICD_FILENAMES=$(scripts/backports_lavapipe.sh icd), which reaches programs
# under Wine too.
#   backports_lavapipe.sh install   fetches and unpacks it once (scripts/install_deps.sh calls this)
#   backports_lavapipe.sh icd       prints the ICD file's path; when it is not there yet, also one line
#                                   saying so on standard error, and exit 1
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$repo/build/deps/backports-lavapipe
icd=$dir/lvp_icd.json
package=mesa-vulkan-drivers
suite=bookworm-backports

installed() { [[ -f $icd && -f $dir/version && -f $dir/lib/libvulkan_lvp.so ]]; }
not_installed() {
  echo "backports_lavapipe.sh: the backports' lavapipe is not in $dir: run scripts/install_deps.sh" >&2
  exit 1
}

case ${1:-} in
  icd)
    echo "$icd"
    installed || not_installed
    exit 0
    ;;
  install) ;;
  *)
    echo "usage: backports_lavapipe.sh install | icd" >&2
    exit 2
    ;;
esac

mkdir -p "$dir"
exec 9>"$dir.lock"
flock 9
if installed; then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
# Backports have apt's priority 100: the entry changes no installed package, only makes the suite's
# packages available by name.
source "$repo/scripts/debian_sources.sh"
debian_sources_add spritebench-backports deb "$suite"
candidate() { apt-cache show "$package/$suite" 2>/dev/null | awk '/^Version:/ { print $2; exit }'; }
version=$(candidate)
if [[ -z $version ]]; then
  # The entry was there, its package list not (yet).
  "${sudo_cmd[@]}" apt-get update
  version=$(candidate)
fi
if [[ -z $version ]]; then
  echo "backports_lavapipe.sh: apt finds no $package in $suite" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
download=(apt-get download)
# Root's downloads go through apt's unprivileged user, which cannot write into a private folder.
[[ $(id -u) -eq 0 ]] && download=(apt-get -o APT::Sandbox::User=root download)
(cd "$work" && "${download[@]}" "$package=$version")
deb=$(find "$work" -maxdepth 1 -name "${package}_*.deb" -print -quit)
dpkg-deb -x "$deb" "$work/root"
library=$(find "$work/root" -name libvulkan_lvp.so -print -quit)
package_icd=$(find "$work/root" -name 'lvp_icd*.json' -print -quit)
if [[ -z $library || -z $package_icd ]]; then
  echo "backports_lavapipe.sh: $package $version has no libvulkan_lvp.so and ICD file" >&2
  exit 1
fi
# It runs on the system's libraries (LLVM, libdrm, xcb): everything it links must be found and define
# every symbol it takes, or the Vulkan loader would pass over it quietly.
linked=$(ldd -r "$library" 2>&1) || true
if missing=$(grep -E 'not found|undefined symbol|not a dynamic' <<<"$linked"); then
  echo "backports_lavapipe.sh: $package $version does not load with this system's libraries:" >&2
  echo "$missing" >&2
  exit 1
fi

rm -rf "$dir/lib" "$dir/version" "$icd"
mkdir -p "$dir/lib"
cp "$library" "$dir/lib/"
cp "$work/root/usr/share/doc/$package/copyright" "$dir/lib/copyright" 2>/dev/null || true
# The package's ICD file names the library for the system's search path; this one names the copy, by
# a path the loader takes relative to the file, so that the folder can move.
python3 - "$package_icd" ./lib/libvulkan_lvp.so "$icd" <<'EOF'
import json, sys
source, library, target = sys.argv[1:]
with open(source) as f:
    manifest = json.load(f)
manifest["ICD"]["library_path"] = library
with open(target, "w") as f:
    json.dump(manifest, f, indent=4)
    f.write("\n")
EOF
# The package's version beside the ICD file says which lavapipe this is; written last, it also marks
# the folder complete.
echo "$version" >"$dir/version"
echo "lavapipe $version from $suite unpacked in $dir"
