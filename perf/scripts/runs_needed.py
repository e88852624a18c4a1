#!/usr/bin/env python3
"""How many runs a side this machine needs before compare can tell a given difference in a cell.

    spritebench-results compare runs-a runs-b --json > aa.json
    perf/scripts/runs_needed.py aa.json [--difference 0.10] [--power 0.8]

Reads every cell's median and run-to-run spread (coefficient of variation) from compare's JSON (take
at least 5 runs an input; an A/A comparison of the same program gives two measurements per cell), and
simulates, for n = 2, 3, ... runs a side, runs of that cell (log-normal around the median with that
spread, rounded to a multiple of 100 as the reports are) against runs lower by the difference. A run
pair is told apart when the two-sided exact rank test rejects at 0.05, which needs U at or below the
critical value of n against n (ties count one half). The answer for a cell is the smallest n at which
that happens in at least `power` of the trials; the summary gives how it spreads over the cells. The
same is done for each input's sequence level (the geometric mean of a run's cells, what the sequence's
verdict works on), for a difference that moves every cell.
"""
import argparse
import json
import math
import random
import statistics
import sys


def critical_u(n):
    """The largest U whose two-sided exact p for n runs against n is at most 0.05 (None if none is)."""
    # Counts of U over all C(2n, n) splits: the number of ways n of 2n ranks sum to each total.
    ways = [[0] * (n * n + 1) for _ in range(n + 1)]
    ways[0][0] = 1
    for rank in range(1, 2 * n + 1):
        for k in range(min(rank, n), 0, -1):
            shift = rank - k  # ranks above their place in the smallest sum add to U
            row, below = ways[k], ways[k - 1]
            for u in range(n * n, shift - 1, -1):
                row[u] += below[u - shift]
    counts = ways[n]
    total = sum(counts)
    tail, best = 0, None
    for u, count in enumerate(counts):
        tail += count
        if 2 * tail / total > 0.05:
            break
        best = u
    return best


def u_statistic(a, b):
    return sum(1.0 if y > x else 0.5 if y == x else 0.0 for x in a for y in b)


def runs_needed(median, spread, difference, power, critical, trials, rng, step=100):
    """`step` 0: continuous values (a sequence's level is a geometric mean, not a count)."""
    sigma = math.sqrt(math.log(1 + spread * spread))
    draw = lambda centre: (round(centre * math.exp(rng.gauss(0, sigma)) / step) * step if step
                           else centre * math.exp(rng.gauss(0, sigma)))
    for n in range(2, len(critical)):
        c = critical[n]
        if c is None:
            continue
        told = 0
        for _ in range(trials):
            a = [draw(median) for _ in range(n)]
            b = [draw(median * (1 - difference)) for _ in range(n)]
            u = u_statistic(a, b)
            if u <= c or u >= n * n - c:
                told += 1
        if told >= power * trials:
            return n
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("comparison", help="compare --json output")
    parser.add_argument("--difference", type=float, default=0.10)
    parser.add_argument("--power", type=float, default=0.8)
    parser.add_argument("--trials", type=int, default=400)
    parser.add_argument("--most", type=int, default=30, help="largest n tried")
    args = parser.parse_args()
    with open(args.comparison, encoding="utf-8") as f:
        comparison = json.load(f)
    critical = [None] * (args.most + 1)
    for n in range(2, args.most + 1):
        critical[n] = critical_u(n)
    rng = random.Random(1)
    for sequence in comparison["sequences"]:
        needed = []
        spreads = []
        for cell in sequence["cells"]:
            for entry in cell["inputs"]:
                if entry["spread"] is None or entry["reached"] < 5:
                    continue
                spreads.append(entry["spread"])
                n = runs_needed(entry["median"], entry["spread"], args.difference, args.power, critical, args.trials, rng)
                needed.append(n if n is not None else math.inf)
        if not needed:
            print(f"{sequence['title']}: no cell reached by 5 runs of an input")
            continue
        needed.sort()
        runs = lambda n: str(n) if n != math.inf else f"more than {args.most}"
        within = lambda k: sum(1 for n in needed if n <= k) / len(needed)
        print(f"{sequence['title']}: {len(needed)} cell measurements; spread median {100 * statistics.median(spreads):.1f} %,"
              f" quartiles {100 * statistics.quantiles(spreads, n=4)[0]:.1f}..{100 * statistics.quantiles(spreads, n=4)[2]:.1f} %")
        print(f"  runs a side to tell a {100 * args.difference:.0f} % difference in {100 * args.power:.0f} % of trials:"
              f" half the cells {runs(needed[(len(needed) - 1) // 2])}, three in four {runs(needed[(3 * len(needed)) // 4])},"
              f" nine in ten {runs(needed[(9 * len(needed)) // 10])}")
        print(f"  cells told with 5 runs a side: {100 * within(5):.0f} %, 10: {100 * within(10):.0f} %,"
              f" 20: {100 * within(20):.0f} %")
        for spread in sequence["spread"]:
            if spread["level"] is None:
                continue
            n = runs_needed(1.0, spread["level"], args.difference, args.power, critical, args.trials, rng, step=0)
            print(f"  {spread['input']}: the sequence's level spreads {100 * spread['level']:.1f} %: a"
                  f" {100 * args.difference:.0f} % difference of every cell needs {runs(n if n else math.inf)} runs a side")
    return 0


if __name__ == "__main__":
    sys.exit(main())
