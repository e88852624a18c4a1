#!/usr/bin/env python3
"""Median and range of each benchmark over the repetitions of a Google Benchmark JSON report.

    spritebench_microbench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \\
        --benchmark_out=micro.json --benchmark_out_format=json
    perf/scripts/summarise_benchmarks.py micro.json
"""
import json
import statistics
import sys


def main(path):
    with open(path, encoding="utf-8") as report:
        data = json.load(report)
    runs = {}
    order = []
    for entry in data["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        name = entry["run_name"]
        if name not in runs:
            runs[name] = []
            order.append(name)
        runs[name].append(entry)
    context = data.get("context", {})
    print(f"{context.get('compiler', '?')}; {context.get('cxx_flags', '?')}; "
          f"load average {context.get('load_avg', '?')}")
    print(f"{'benchmark':58} {'cpu median':>12} {'cpu min..max':>22}  unit")
    for name in sorted(order):
        times = [entry["cpu_time"] for entry in runs[name]]
        unit = runs[name][0]["time_unit"]
        print(f"{name:58} {statistics.median(times):12.1f} {min(times):10.1f}..{max(times):<10.1f}  {unit}"
              f"  ({len(times)} runs)")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
