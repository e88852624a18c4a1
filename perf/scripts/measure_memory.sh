#!/usr/bin/env bash
# Runs a program (by default the build's spritebench-gl) on the current X display and samples its
# resident memory from /proc every second: prints the samples (VmRSS split into anonymous memory and
# mapped files, the larger part of which is the GL driver's shared libraries), then the first, the last
# and the peak (VmHWM). A developer tool: the program must end on its own (spritebench-gl does, after
# both sequences). With --smaps FILE, the program's /proc smaps at its largest sample go to FILE, for
# perf/scripts/memory_by_mapping.py. A Windows program is measured through the Wine runner's --live,
# which becomes the program's Wine process (exec all the way down).
#   perf/scripts/measure_memory.sh [--smaps FILE] [PROGRAM [ARGS...]]
#   perf/scripts/measure_memory.sh scripts/run_under_wine.sh --prefix build/windows/wineprefix --live \
#       build/windows/bin/spritebench-d3d11.exe
set -euo pipefail

smaps=
if [[ ${1:-} == --smaps ]]; then
  smaps=$2
  shift 2
fi
program=${1:-build/linux/bin/spritebench-gl}
shift || true
if [[ -z ${DISPLAY:-} ]]; then
  echo "measure_memory.sh: DISPLAY is not set" >&2
  exit 2
fi

"$program" "$@" &
pid=$!
start=$(date +%s)
first=
last=
peak=0
while kill -0 "$pid" 2>/dev/null; do
  status=$(cat "/proc/$pid/status" 2>/dev/null) || break
  rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
  hwm=$(awk '/^VmHWM:/ {print $2}' <<<"$status")
  anon=$(awk '/^RssAnon:/ {print $2}' <<<"$status")
  file=$(awk '/^RssFile:/ {print $2}' <<<"$status")
  [[ -n $rss ]] || break
  now=$(($(date +%s) - start))
  echo "t=${now}s VmRSS=${rss} kB (anonymous ${anon} kB, files ${file} kB) VmHWM=${hwm} kB"
  # The first sample after start-up (the window and the GL context are up within a second).
  if [[ $now -ge 2 ]]; then
    first=${first:-"$rss (anonymous $anon)"}
  fi
  last="$rss (anonymous $anon)"
  peak=$hwm
  if [[ -n $smaps && $rss -gt ${largest:-0} ]]; then
    largest=$rss
    cp "/proc/$pid/smaps" "$smaps" 2>/dev/null || true
  fi
  sleep 1
done
status=0
wait "$pid" || status=$?
echo "exit ${status}; first VmRSS ${first:-?} kB, last VmRSS ${last:-?} kB, peak VmHWM ${peak} kB"
