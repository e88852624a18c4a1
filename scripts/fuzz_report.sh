#!/usr/bin/env bash
# Fuzzes the results companion's readers with libFuzzer (clang, ASan + UBSan): builds the fuzz preset,
# copies the seeds into a working corpus under build/fuzz/TARGET-corpus and fuzzes for the given time.
#
#   scripts/fuzz_report.sh [seconds] [extra libFuzzer options...]     (default 600 seconds)
#
# FUZZ_TARGET picks the reader: report_reader_fuzz (reports, the default) or run_record_fuzz (records).
#
# Seeds: tests/fuzz/report_seeds (reports whole, cut by Escape and cut after sequence 1; run records)
# and the regression files in tests/results/regressions. Inputs that crash, break an invariant, time
# out or run out of memory land in build/fuzz/TARGET-artifacts/; copy each into
# tests/results/regressions/ once the reader handles it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz_report.sh [seconds] [libFuzzer options...]" >&2
  exit 2
fi
if [[ $# -gt 0 ]]; then shift; fi

target=${FUZZ_TARGET:-report_reader_fuzz}
case $target in
  report_reader_fuzz | run_record_fuzz) ;;
  *) echo "FUZZ_TARGET: report_reader_fuzz or run_record_fuzz" >&2; exit 2 ;;
esac
corpus=build/fuzz/$target-corpus
artifacts=build/fuzz/$target-artifacts
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target"

mkdir -p "$corpus" "$artifacts"
for file in tests/fuzz/report_seeds/* tests/results/regressions/*; do
  if [[ -f $file ]]; then cp -f "$file" "$corpus/$(basename "$(dirname "$file")")_$(basename "$file")"; fi
done

# -max_len: a report is 4030 bytes and a record about 3 KB; a little more lets the size checks be hit.
status=0
"build/fuzz/bin/$target" \
  -max_len=8192 -rss_limit_mb=2048 -timeout=10 -max_total_time="$seconds" \
  -dict=tests/fuzz/report.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$@" "$corpus" || status=$?
echo "corpus: $(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1)"
echo "artifacts: $(find "$artifacts" -type f | wc -l) files in $artifacts"
exit "$status"
