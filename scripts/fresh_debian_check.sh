#!/usr/bin/env bash
# Tries the README's two commands as a newcomer would: on a minimal Debian 12 made from nothing
# (debootstrap --variant=minbase, plus git, ca-certificates and sudo), with the apt sources of a
# Debian install (bookworm, bookworm-updates, bookworm-security), no display, and a clone of this
# checkout's HEAD in a user's home, a user who may sudo. Each command runs in a root of its own, copied
# from the fresh one, so that what it installs is counted from nothing.
#   scripts/fresh_debian_check.sh [--variant VARIANT] [--test] [--jobs N] [FOLDER]
#     --variant ./run.sh VARIANT in place of ./run.sh (d3d11, vulkan, ...: as for run.sh)
#     --test    also ./test.sh (a quarter of an hour more)
#     --jobs    build jobs inside the root (CMAKE_BUILD_PARALLEL_LEVEL; default 4)
#     FOLDER    where the roots go (default build/fresh-debian; emptied first)
# Prints for each command the packages and megabytes it installed (named in FOLDER/COMMAND.packages,
# its output in FOLDER/COMMAND.log) and its wall time, and exits non-zero naming the step that failed.
# Runs as root (or through sudo); the roots' mounts live in a mount namespace of their own (unshare -m)
# and are taken down on every way out.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/variants.sh"
usage="usage: scripts/fresh_debian_check.sh [--variant VARIANT] [--test] [--jobs N] [FOLDER]"
args=("$@")
with_test=false
variant=
jobs=4
folder=$repo/build/fresh-debian
while [[ $# -gt 0 ]]; do
  case $1 in
    --test) with_test=true; shift ;;
    --variant) variant=${2:?$usage}; shift 2 ;;
    --jobs) jobs=${2:?$usage}; shift 2 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) folder=$1; shift ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }

if [[ $(id -u) -ne 0 ]]; then
  exec sudo "$0" "${args[@]}"
fi

fail() {
  echo "fresh_debian_check.sh: $1" >&2
  exit 1
}

# The mirrors of this machine's Debian entries, so that the repository names none.
source "$repo/scripts/debian_sources.sh"
mirror() {
  debian_sources_entries | awk -v suite="$1" '$1 == "deb" && $3 == suite { print $2; exit }'
}
main_mirror=$(mirror bookworm)
[[ -n $main_mirror ]] || fail "no \"deb ... bookworm\" entry in this machine's apt sources to take the mirror from"
security_mirror=$(mirror bookworm-security)
security_mirror=${security_mirror:-http://deb.debian.org/debian-security}

folder=$(realpath -m "$folder")
base=$folder/base
user=newcomer
home=/home/$user

# Everything below that mounts runs inside one private mount namespace: whatever happens, the mounts
# go with it, and the trap takes them down in order before that.
if [[ ${SPRITEBENCH_FRESH_NAMESPACE:-} != 1 ]]; then
  export SPRITEBENCH_FRESH_NAMESPACE=1
  exec unshare -m --propagation private "$0" "${args[@]}"
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT
# Any other command that fails is named too.
trap 'echo "fresh_debian_check.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT
trap 'exit 143' TERM
mount_in() {
  local root=$1
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount -t devpts -o newinstance,ptmxmode=0666,gid=5,mode=620 devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
}

step() {
  echo
  echo "== $1"
}

step "a minimal Debian 12 in $base"
rm -rf "$folder"
mkdir -p "$folder"
debootstrap --variant=minbase --include=git,ca-certificates,sudo bookworm "$base" "$main_mirror" \
  >"$folder/debootstrap.log" 2>&1 || fail "debootstrap failed (see $folder/debootstrap.log)"
cat >"$base/etc/apt/sources.list" <<EOF
deb $main_mirror bookworm main
deb $main_mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
cp /etc/resolv.conf "$base/etc/resolv.conf"
# A network whose TLS goes through a proxy of its own is trusted through local certificate
# authorities; the root trusts the same ones, so that https downloads (npm's registry) meet the
# network as this machine does.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$base/usr/local/share/ca-certificates/"
  chroot "$base" update-ca-certificates >>"$folder/debootstrap.log" 2>&1 ||
    fail "update-ca-certificates in the fresh root failed (see $folder/debootstrap.log)"
fi
# The root shares this machine's host name; sudo inside asks the resolver for it.
echo "127.0.1.1 $(hostname)" >>"$base/etc/hosts"
chroot "$base" useradd --create-home --shell /bin/bash "$user" || fail "cannot add the user $user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$base/etc/sudoers.d/$user"
chmod 0440 "$base/etc/sudoers.d/$user"
# The newcomer's machine is up to date before the first command, as after an install.
mount_in "$base"
chroot "$base" apt-get update >"$folder/upgrade.log" 2>&1 &&
  chroot "$base" env DEBIAN_FRONTEND=noninteractive apt-get -y upgrade >>"$folder/upgrade.log" 2>&1 ||
  fail "apt-get update/upgrade in the fresh root failed (see $folder/upgrade.log)"
unmount_all
git clone --quiet "$repo" "$base$home/spritebench" || fail "git clone of $repo failed"
head=$(git -C "$base$home/spritebench" rev-parse --short HEAD)
chroot "$base" chown -R "$user:$user" "$home/spritebench"
echo "HEAD $head, $(chroot "$base" dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii') packages"

# Installed packages and their Installed-Size (KiB) in a root; with a file, their names go into it.
packages() {
  chroot "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size} ${binary:Package}\n' |
    awk -v names="${2:-/dev/null}" '$1 == "ii" { n++; kib += $2; print $3 >names } END { print n + 0, kib + 0 }'
}

summary=()
run_command() {
  local name=$1 command=$2 root=$folder/$3
  step "$command in $root"
  rm -rf "$root"
  cp -a "$base" "$root"
  local before_count before_kib after_count after_kib start end status=0
  read -r before_count before_kib < <(packages "$root" "$folder/$name.before")
  mount_in "$root"
  start=$(date +%s)
  # No display, and nothing of the caller's environment: the user's login as Debian makes it.
  chroot --userspec="$user:$user" "$root" env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL="$jobs" \
    bash -c "cd $home/spritebench && $command" 2>&1 | tee "$folder/$name.log" || status=$?
  end=$(date +%s)
  unmount_all
  read -r after_count after_kib < <(packages "$root" "$folder/$name.after")
  # What the command installed, by name.
  sort "$folder/$name.before" "$folder/$name.before" "$folder/$name.after" | uniq -u >"$folder/$name.packages"
  rm -f "$folder/$name.before" "$folder/$name.after"
  local line
  line=$(printf '%-16s %4d packages, %5d MB installed, %5d s' "$command" $((after_count - before_count)) \
    $(((after_kib - before_kib + 512) / 1024)) $((end - start)))
  summary+=("$line")
  [[ $status -eq 0 ]] || { printf '%s\n' "${summary[@]}"; fail "$command failed in $root (exit code $status; see $folder/$name.log)"; }
}

run=./run.sh${variant:+ $variant}
run_command run "$run" run
# What the README promises: the report beside the program and a run record, where run.sh says they
# are (and a Windows variant's zip).
clone=$folder/run$home/spritebench
for what in "Report" "Run record" "Windows package"; do
  path=$(sed -n "s/^$what: \([^ ]*\).*/\1/p" "$folder/run.log" | tail -n 1)
  if [[ -z $path ]]; then
    # Only the Windows variants pack one.
    if [[ $what == "Windows package" ]] && resolve_variant "${variant:-gl}" && [[ $preset != windows ]]; then
      continue
    fi
    fail "$run named no ${what,,}"
  fi
  [[ -s $clone/$path ]] || fail "$run left no ${what,,} at $path"
  echo "$what: $path"
done
if $with_test; then
  run_command test ./test.sh test
fi

step "from nothing (minbase + git, ca-certificates, sudo; $head)"
printf '%s\n' "${summary[@]}"
