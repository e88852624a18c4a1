#!/usr/bin/env bash
# Installs what is missing, builds spritebench-gl and runs the benchmark (under a private Xvfb when
# there is no display), then prints where the report is and what it says.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
source scripts/xvfb.sh

cmake --preset linux
cmake --build --preset linux --target spritebench-gl

if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  echo "No display: running under a private Xvfb."
  start_private_xvfb 1024x768x24
  trap stop_private_xvfb EXIT
fi

program=build/linux/bin/spritebench-gl
report=build/linux/bin/TestData_OpenGL.txt
status=0
"$program" || status=$?
if [[ $status -ne 0 ]]; then
  echo "spritebench-gl failed (exit code $status)." >&2
  exit "$status"
fi
echo "Report: $report"
cat "$report"
