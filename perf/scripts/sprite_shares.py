#!/usr/bin/env python3
"""Each layer's share of a sprite from spritebench_microbench's JSON reports: per stage, the body
alone (BM_SpriteWorkloadCounting) and through the 2D layer to a null driver (BM_SpriteWorkloadGraphics2D),
as medians of the processor time over every repetition in all the reports given, and the 2D layer's
share between them.

    spritebench_microbench --benchmark_filter='BM_SpriteWorkload' --benchmark_repetitions=5 \\
        --benchmark_enable_random_interleaving=true --benchmark_out=run1.json --benchmark_out_format=json
    perf/scripts/sprite_shares.py run1.json [run2.json ...]
"""
import collections
import json
import re
import statistics
import sys

PREFIX = "BM_SpriteWorkload"


def main(paths):
    times = collections.defaultdict(list)  # (side, stage) -> processor times in ns
    loads = []
    for path in paths:
        with open(path, encoding="utf-8") as report:
            data = json.load(report)
        loads.append(" ".join(f"{value:.2f}" for value in data.get("context", {}).get("load_avg", [])))
        for entry in data["benchmarks"]:
            match = re.fullmatch(PREFIX + r"(\w+)/stage:(\d+)", entry.get("run_name", ""))
            if entry.get("run_type") != "iteration" or entry.get("error_occurred") or not match:
                continue
            if entry["time_unit"] != "ns":
                sys.exit(f"sprite_shares.py: {path}: {entry['name']} is in {entry['time_unit']}, not ns")
            side, stage = match.group(1), int(match.group(2))
            times[side, stage].append(entry["cpu_time"])
    if not times:
        sys.exit("sprite_shares.py: no " + PREFIX + " results in " + ", ".join(paths))
    stages = sorted({stage for _, stage in times})
    median = {key: statistics.median(values) for key, values in times.items()}
    print("processor time per sprite in ns, medians; load average at each report's start: " + "; ".join(loads))
    print(f"{'stage':>5} {'body':>7} {'2D layer':>9} {'share':>7} {'runs':>5}")
    for stage in stages:
        body = median.get(("Counting", stage), float("nan"))
        layer = median.get(("Graphics2D", stage), float("nan"))
        runs = len(times.get(("Graphics2D", stage), []))
        print(f"{stage:5} {body:7.1f} {layer:9.1f} {layer - body:7.1f} {runs:5}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
