#!/usr/bin/env bash
# Fuzzes the PNG loader with libFuzzer (clang, ASan + UBSan): builds the fuzz preset, copies the seeds
# into a working corpus under build/fuzz/corpus and fuzzes for the given time.
#
#   scripts/fuzz_png.sh [seconds] [extra libFuzzer options...]     (default 600 seconds)
#
# With SPRITEBENCH_FUZZ_LIBPNG_SOURCE set to a libpng 1.6 source tree of the system's version (for
# example build/deps/src/libpng1.6-1.6.39 after scripts/build_mingw_libpng.sh), libpng is built with
# the same instrumentation, so coverage guides the mutations through libpng's chunk code too.
#
# Seeds: every file of tests/data (PngSuite and hostile, or $SPRITEBENCH_TESTDATA_DIR), our
# sprite and the regression files in tests/image/regressions. The corpus grows across runs. Inputs that
# crash, leak, time out or run out of memory land in build/fuzz/artifacts/; copy each into
# tests/image/regressions/ once the loader handles it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz_png.sh [seconds] [libFuzzer options...]" >&2
  exit 2
fi
if [[ $# -gt 0 ]]; then shift; fi

testdata=${SPRITEBENCH_TESTDATA_DIR:-tests/data}
corpus=build/fuzz/corpus
artifacts=build/fuzz/artifacts

libpng_source=${SPRITEBENCH_FUZZ_LIBPNG_SOURCE:-}
if [[ -n $libpng_source ]]; then libpng_source=$(cd "$libpng_source" && pwd); fi
cmake --preset fuzz -DSPRITEBENCH_FUZZ_LIBPNG_SOURCE="$libpng_source" >/dev/null
cmake --build --preset fuzz

mkdir -p "$corpus" "$artifacts"
# Prefixed by origin, so the two sets' README.md and manifest.tsv do not overwrite each other.
for set in pngsuite hostile; do
  for file in "$testdata/$set"/*; do
    if [[ -f $file ]]; then cp -f "$file" "$corpus/${set}_$(basename "$file")"; fi
  done
done
cp -f assets/QPlatTrans.png "$corpus/assets_QPlatTrans.png"
for file in tests/image/regressions/*; do
  if [[ -f $file ]]; then cp -f "$file" "$corpus/regression_$(basename "$file")"; fi
done

# -max_len: large enough for every seed, small enough to keep executions fast; -rss_limit_mb also
# caps single allocations; -timeout catches inputs that make the decoder spin.
status=0
build/fuzz/bin/png_loader_fuzz \
  -max_len=65536 -rss_limit_mb=2048 -timeout=10 -max_total_time="$seconds" \
  -dict=tests/fuzz/png.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$@" "$corpus" || status=$?
echo "corpus: $(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1)"
echo "artifacts: $(find "$artifacts" -type f | wc -l) files in $artifacts"
exit "$status"
