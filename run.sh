#!/usr/bin/env bash
# Installs what is missing, builds the benchmark and runs it (under a private Xvfb when there is no
# display) through spritebench-results, which keeps the run's report with a JSON record of the machine,
# the renderer and every cell; then prints where both are and what the report says.
#   ./run.sh                  spritebench-gl, native Linux build
#   ./run.sh vulkan           spritebench-vulkan, native Linux build
#   ./run.sh d3d9             spritebench-d3d9.exe, Windows cross build under Wine
#   ./run.sh d3d11            spritebench-d3d11.exe, Windows cross build under Wine
#   ./run.sh gl-windows       spritebench-gl.exe, Windows cross build under Wine
#   ./run.sh vulkan-windows   spritebench-vulkan.exe, Windows cross build under Wine
#   ./run.sh d3d12            spritebench-d3d12.exe, Windows cross build under Wine (always on the
#                             backports' lavapipe: Wine's vkd3d samples no texture on the system's)
#   ./run.sh webgl            spritebench-webgl, the browser build (emscripten) in the machine's
#                             Chromium, headless when there is no display, its page served on 127.0.0.1
#   ./run.sh webgpu           spritebench-webgpu, the same on WebGPU (Chromium's, on SwiftShader here)
# A program on Vulkan runs on the system's lavapipe, or with --backports-lavapipe before the variant on
# the newer one that Direct3D 12 needs (scripts/backports_lavapipe.sh), for comparisons beside it.
# Only what the variant builds and runs is installed (scripts/install_deps.sh run VARIANT), and only the
# programs are configured and built (presets linux-programs, windows-programs; ./test.sh configures the
# same folders with the tests again). A Windows variant also packs its program's zip in
# build/windows/dist/.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/variants.sh
usage="usage: ./run.sh [--backports-lavapipe] [$(variant_names | sed 's/ / | /g')]"
# Which lavapipe a variant's Vulkan is: the system's, or backports for a variant that cannot do without.
lavapipe=system
if [[ ${1:-} == --backports-lavapipe ]]; then
  lavapipe=backports
  shift
fi
variant=${1:-gl}
if ! resolve_variant "$variant"; then
  echo "$usage" >&2
  exit 2
fi
if [[ $variant == d3d12 ]]; then
  lavapipe=backports
fi

install=(run)
if [[ $lavapipe == backports ]]; then install+=(--backports-lavapipe); fi
scripts/install_deps.sh "${install[@]}" "$variant"

if [[ $preset == web ]]; then
  # The page is the program: built into its folder, served and run by tests/browser/run_page.js,
  # which keeps what the page offers at the end (the report and the run record) under its names.
  scripts/build_web_libpng.sh
  cmake --preset web-programs
  cmake --build --preset web --target "$program"
  runs=build/web/runs/$program-$(date -u +%Y%m%d-%H%M%S)
  page=()
  # Chromium on Linux offers WebGPU only when asked, here on SwiftShader.
  if [[ $variant == webgpu ]]; then page+=(--webgpu); fi
  outcome=$(node tests/browser/run_page.js --folder "build/web/bin/$program" --out "$runs" "${page[@]}") || {
    echo "$program: the browser could not run its page" >&2
    exit 1
  }
  record=$runs/$program-run.json
  if [[ $outcome != *'"state":"ended"'* ]]; then
    echo "$program failed: $(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["line"])' "$outcome")" >&2
    if [[ -f $record ]]; then echo "Run record: $record" >&2; fi
    exit 1
  fi
  echo "Report: $runs/$report"
  echo "Run record: $record"
  echo "Page: build/web/bin/$program/ (serve the folder with any web server)"
  cat "$runs/$report"
  exit 0
fi
source scripts/xvfb.sh

targets=("${program%.exe}" spritebench-results)
if [[ $preset == windows ]]; then
  scripts/build_mingw_libpng.sh
  targets+=("${program%.exe}-zip")
fi
cmake --preset "$preset-programs"
cmake --build --preset "$preset" --target "${targets[@]}"
if [[ $lavapipe == backports ]]; then
  # The loader reads it natively and under Wine alike; the run record names the driver it gave.
  icd=$(scripts/backports_lavapipe.sh icd)
  export VK_ICD_FILENAMES=$icd
fi

if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  echo "No display: running under a private Xvfb."
  start_private_xvfb 1024x768x24
fi
cleanup() {
  if [[ $preset == windows ]]; then
    scripts/run_under_wine.sh --prefix "build/$preset/wineprefix" --stop || true
  fi
  stop_private_xvfb
}
trap cleanup EXIT

check_private_xvfb
folder=build/$preset/bin
runs=build/$preset/runs/${program%.exe}-$(date -u +%Y%m%d-%H%M%S)
status=0
if [[ $preset == windows ]]; then
  # Wine sees the host's root as drive Z:.
  windows_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
  scripts/run_under_wine.sh --prefix "build/$preset/wineprefix" --live "$folder/spritebench-results.exe" \
    run --out "$(windows_path "$runs")" "$(windows_path "$folder/$program")" || status=$?
else
  "$folder/spritebench-results" run --out "$runs" "$folder/$program" || status=$?
fi
if [[ $status -ne 0 ]]; then
  echo "$program failed (spritebench-results exit code $status)." >&2
  if [[ -f $runs/run-1.json ]]; then echo "Run record: $runs/run-1.json" >&2; fi
  exit "$status"
fi
echo "Report: $folder/$report (kept as $runs/run-1.txt)"
echo "Run record: $runs/run-1.json"
if [[ $preset == windows ]]; then
  echo "Windows package: build/$preset/dist/${program%.exe}.zip"
fi
cat "$folder/$report"
