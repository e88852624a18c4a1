#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine in the build's own prefix and passes its exit
# code through. CTest calls it as the cross-compiling emulator:
#   run_under_wine.sh --prefix BUILD/wineprefix [--backports-lavapipe] [--live] PROGRAM.exe [ARGS...]
#   run_under_wine.sh --prefix BUILD/wineprefix --prepare   (only creates and sets up the prefix)
#   run_under_wine.sh --prefix BUILD/wineprefix --stop      (ends the prefix's wineserver)
# Windows open on $DISPLAY; the caller provides the X server (an Xvfb for tests). Wine hands a program's
# Vulkan (and so Direct3D 12, which Wine's vkd3d puts on Vulkan) to the host's loader: --backports-lavapipe
# gives it the lavapipe of scripts/backports_lavapipe.sh instead of the system's, through VK_ICD_FILENAMES,
# as the tests that need it set that variable themselves.
set -euo pipefail

prefix=
while [[ $# -gt 0 ]]; do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --backports-lavapipe)
      icd=$("$(dirname "${BASH_SOURCE[0]}")/backports_lavapipe.sh" icd)
      export VK_ICD_FILENAMES=$icd
      shift
      ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [[ -z $prefix || $# -eq 0 ]]; then
  echo "usage: run_under_wine.sh --prefix DIR (--prepare | --stop | [--backports-lavapipe] [--live] PROGRAM [ARGS...])" >&2
  exit 2
fi
# Wine takes only an absolute prefix.
prefix=$(realpath -m "$prefix")

export WINEPREFIX=$prefix
# Quiet: no fixme/err chatter in test output, and no Mono or Gecko installer prompts in a new prefix.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# A 64-bit prefix: the test programs are 64-bit and the machine has no 32-bit Wine.
export WINEARCH=win64
# Mesa's software rasteriser copies a 33 KB state block into its frame memory at every change of
# blend function, and frees that memory after each frame; glibc then hands the top of the heap back
# to the system, and the next frame faults it in again, page by page. Whether that happens depends
# on the heap's layout, so the same Direct3D 9 run drew the mixed add/multiply mode at 1,000 or at
# 3,800 sprites (30 fps, 16->32). Keeping freed memory in the process makes every run the fast one.
export MALLOC_TRIM_THRESHOLD_=${MALLOC_TRIM_THRESHOLD_:-268435456}

if [[ $1 == --stop ]]; then
  if [[ -d $prefix ]]; then wineserver -k 2>/dev/null || true; fi
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
# CTest may start several programs at once; the first one creates the prefix, the others wait.
exec 9>"$prefix.lock"
flock 9
# The settings' marker carries a version so that a change below reaches existing prefixes too.
settings_marker=$prefix/.spritebench-settings-2
if [[ ! -f $settings_marker ]]; then
  if [[ ! -f $prefix/system.reg ]]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1
  fi
  # Wine's Direct3D command thread (csmt) competes with the program for the two cores of the test
  # machine: masked sprites drew 1.2-1.5x slower with it (sprites alternating blend states were faster).
  # The tests' prefix turns it off, so Direct3D 9 runs on the calling thread; the programs themselves
  # do not depend on it either way.
  wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # No window manager runs on the tests' X server. Wine waits for one for two seconds whenever a
  # window it lets the manager handle is hidden or destroyed; windows it manages itself close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # wineboot leaves set-up work running in the background; let it finish before any test starts.
  wineserver -w
  rm -f "$prefix"/.spritebench-settings-*
  touch "$settings_marker"
fi
if [[ $1 == --prepare ]]; then
  exit 0
fi
# Keep one wineserver for the whole test run so each program starts in a fraction of a second
# instead of a whole Wine start-up. It ends by itself a minute after the last program.
# (A second call while one runs leaves it as it is and fails quietly.)
wineserver -p60 >/dev/null 2>&1 || true
flock -u 9
exec 9>&-

if [[ $1 == --live ]]; then
  shift
  exec wine "$@"
fi
# The first program of a wineserver session starts Wine's own background processes (services,
# devices, the desktop), which inherit its standard output and error and outlive it. Were those a
# pipe, whoever reads it (CTest, a test's discovery) would wait for them until the server ends. A
# file does not hold anyone up, so the output goes through files; --live above hands the caller's
# own streams to the program for callers that read its output while it runs (and redirect to files).
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
