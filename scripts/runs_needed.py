#!/usr/bin/env python3
"""How many runs a side compare needs before it tells a difference in one cell, or in a sequence.

    scripts/runs_needed.py [--spread 0.08 [--count 5000]] [--level-spread 0.04] [--cells 48]
    spritebench-results compare runs-a runs-b --json > aa.json
    scripts/runs_needed.py aa.json

The first form takes a cell's run-to-run spread (coefficient of variation), a sequence level's, or
both, directly; the second reads the spreads of an A/A comparison (at least 5 runs an input) and
answers for the cells at the middle, the upper quartile and the ninth decile of the spreads, and for
each input's level. A run takes a few seconds at small spreads and some minutes at large ones.

The model, n runs a side, one sequence of F cells (--cells, or the cells compare tested):
- A run's count in a cell is the cell's median times exp(shared + own), rounded to a multiple of 100
  as the reports are. `shared` belongs to the run (a busy machine slows every cell of it) and `own` to
  the cell; both are normal, their variances adding up to the cell's spread (log(1 + spread^2)), the
  shared one being what the level spread leaves once the cells' own share of it is taken out (none
  without a level spread: cells independent).
- One cell differs: B's runs there are lower by --difference. The other F - 1 cells do not differ.
- compare tests every cell with the exact rank test and calls them by Benjamini-Hochberg over the
  family at 5 %, and so does this model. The differing cell's p comes from the same test as the
  tool's (mid-ranks for ties, every split counted, each tail on its own). Alone, the cell is called
  when p <= 5 % / F (F = 48: 0.001, which 5 runs a side, at best 2/252 = 0.008, can never reach); the
  other cells lift that line to 5 % * j / F when at least j - 1 of them lie at or below it, which
  happens now and then by chance. Their p-values come from the same exact test on their values before
  rounding (the distribution of U without ties); ties would only coarsen them. Lines and p-values are
  compared as fractions of whole numbers, as the tool does.
- The answer is the smallest n at which at least --power of --trials trials call the differing cell,
  found by doubling n and then halving the gap (the share grows with n, up to the trials' noise, so
  neighbouring n can swap). Near the answer the share climbs by only a few per cent a run where the
  spread is large, about the noise of 400 trials (2 % either way): settle the answer with 2000
  (--trials 2000, and another --seed or two to see it hold).
- A sequence's verdict is the same exact test, once, on the runs' levels (each run's geometric mean
  over the cells): for a difference that moves every cell, the levels are lower by it and spread by
  the level spread; they are continuous, so there are no ties.
"""
import argparse
import json
import math
import random
import statistics
import sys
from operator import add

SIGNIFICANCE_ONE_IN = 20  # 5 %


def doubled_ranks(pooled):
    """Twice each value's mid-rank: ranks 1..N, tied values sharing the mean of theirs."""
    order = sorted(range(len(pooled)), key=pooled.__getitem__)
    ranks = [0] * len(pooled)
    first = 0
    while first < len(order):
        last = first
        while last + 1 < len(order) and pooled[order[last + 1]] == pooled[order[first]]:
            last += 1
        for k in range(first, last + 1):
            ranks[order[k]] = first + last + 2
        first = last + 1
    return ranks


def low_count(values, m, limit):
    """Choices of m of `values` (ascending) whose sum is at most `limit`, keeping only the partial sums
    that can still end there (the remaining choices add at least the next values)."""
    n = len(values)
    prefix = [0]
    for value in values:
        prefix.append(prefix[-1] + value)
    if limit < prefix[m]:
        return 0
    low = prefix[:m + 1]
    high = [min(prefix[n] - prefix[n - k], limit - (prefix[m] - prefix[k])) for k in range(m + 1)]
    rows = [[0] * max(0, high[k] - low[k] + 1) for k in range(m + 1)]
    rows[0][0] = 1
    reach = [(0, 0)] + [None] * m
    for i, value in enumerate(values):
        for k in range(min(i + 1, m), max(1, m + i + 1 - n) - 1, -1):
            if reach[k - 1] is None:
                continue
            cap = limit - (prefix[i + 1 + m - k] - prefix[i + 1])
            a, b = reach[k - 1][0] + value, min(reach[k - 1][1] + value, cap)
            if a > b:
                continue
            out, source = rows[k], rows[k - 1]
            at, start, width = a - low[k], a - value - low[k - 1], b - a + 1
            out[at:at + width] = map(add, out[at:at + width], source[start:start + width])
            reach[k] = (a, b) if reach[k] is None else (min(reach[k][0], a), max(reach[k][1], b))
    return sum(rows[m])


def called_alone_or_lifted(a, b, numerator, denominator):
    """Whether the exact two-sided rank test of a against b gives p <= numerator / denominator."""
    pooled = a + b
    ranks = doubled_ranks(pooled)
    size = len(pooled)
    m = min(len(a), len(b))
    observed = sum(ranks[:len(a)]) if len(a) < len(b) else sum(ranks[len(a):])
    centre = m * (size + 1)
    distance = abs(observed - centre)
    splits = math.comb(size, m)
    if distance == 0:
        return denominator <= numerator
    bound = numerator * splits  # tail * denominator must not exceed it
    tail = low_count(sorted(ranks), m, centre - distance)
    if tail * denominator > bound:
        return False
    tail += low_count(sorted(2 * (size + 1) - r for r in ranks), m, centre - distance)
    return tail * denominator <= bound


def untied_tails(n):
    """For n runs against n without ties: for each U, the splits at least as far from the middle."""
    # The counts of U are the coefficients of the Gaussian binomial [2n choose n]; multiplied up
    # factor by factor in whole numbers.
    counts = [1]
    for i in range(1, n + 1):
        top = n + i
        grown = counts + [0] * top
        for u in range(len(grown) - 1, top - 1, -1):
            grown[u] -= grown[u - top]
        for u in range(i, len(grown)):
            grown[u] += grown[u - i]
        counts = grown[:n * n + 1]
    # The counts are symmetric about n^2 / 2: the splits at least as far as U = u are twice those at or
    # below min(u, n^2 - u), or all of them at the middle itself.
    below, running = [], 0
    for count in counts:
        running += count
        below.append(running)
    splits = math.comb(2 * n, n)
    tails = [splits if 2 * u == n * n else 2 * below[min(u, n * n - u)] for u in range(n * n + 1)]
    return tails, splits


def u_of(a, b):
    """Pairs with the b value above the a value (no ties among continuous values)."""
    labelled = sorted([(x, 0) for x in a] + [(y, 1) for y in b])
    below, u = 0, 0
    for _, side in labelled:
        if side == 0:
            below += 1
        else:
            u += below
    return u


class CellModel:
    def __init__(self, count, spread, level_spread, cells, difference):
        self.count, self.cells, self.difference = count, cells, difference
        total = math.log(1 + spread * spread)
        shared = 0.0
        if level_spread:
            level = math.log(1 + level_spread * level_spread)
            shared = max(0.0, (level - total / cells) / (1 - 1 / cells))
        self.shared, self.own = math.sqrt(min(shared, total)), math.sqrt(max(0.0, total - shared))

    def trial_called(self, n, rng, untied):
        shared_a = [rng.gauss(0, self.shared) for _ in range(n)]
        shared_b = [rng.gauss(0, self.shared) for _ in range(n)]
        tails, splits = untied
        denominator = SIGNIFICANCE_ONE_IN * self.cells
        others = []
        for _ in range(self.cells - 1):
            a = [s + rng.gauss(0, self.own) for s in shared_a]
            b = [s + rng.gauss(0, self.own) for s in shared_b]
            others.append(tails[u_of(a, b)])
        # The highest line 5 % * j / F with at least j - 1 of the others at or below it.
        line = 1
        for j in range(self.cells, 1, -1):
            if sum(1 for tail in others if tail * denominator <= j * splits) >= j - 1:
                line = j
                break
        draw = lambda centre, shared: round(centre * math.exp(shared + rng.gauss(0, self.own)) / 100) * 100
        a = [draw(self.count, s) for s in shared_a]
        b = [draw(self.count * (1 - self.difference), s) for s in shared_b]
        return called_alone_or_lifted(a, b, line, denominator)


def level_called(n, rng, spread, difference, untied):
    tails, splits = untied
    sigma = math.sqrt(math.log(1 + spread * spread))
    a = [rng.gauss(0, sigma) for _ in range(n)]
    b = [math.log(1 - difference) + rng.gauss(0, sigma) for _ in range(n)]
    return tails[u_of(a, b)] * SIGNIFICANCE_ONE_IN <= splits


def runs_needed(called, power, trials, most, seed):
    """The smallest n in 2..most whose share of called trials reaches `power` (None if none does),
    and the share at every n tried. Doubling, then halving the gap: the share grows with n."""
    cache = {}
    untied = {}

    def share(n):
        if n not in cache:
            if n not in untied:
                untied[n] = untied_tails(n)
            rng = random.Random(seed * 1000 + n)
            cache[n] = sum(1 for _ in range(trials) if called(n, rng, untied[n])) / trials
        return cache[n]

    low, high = 1, 2  # share(low) below power (n = 1 never tells), share(high) unknown
    while share(high) < power:
        if high == most:
            return None, cache
        low, high = high, min(most, 2 * high)
    while high - low > 1:
        middle = (low + high) // 2
        if share(middle) >= power:
            high = middle
        else:
            low = middle
    return high, cache


def describe_cell(label, model, args):
    needed, shares = runs_needed(model.trial_called, args.power, args.trials, args.most, args.seed)
    answer = f"{needed}" if needed else f"more than {args.most}"
    tried = ", ".join(f"{n}: {100 * s:.0f} %" for n, s in sorted(shares.items()))
    print(f"  {label}: {answer} runs a side (share of trials calling it at n runs a side: {tried})")


def describe_level(label, spread, args):
    called = lambda n, rng, untied: level_called(n, rng, spread, args.difference, untied)
    needed, shares = runs_needed(called, args.power, args.trials, args.most, args.seed)
    answer = f"{needed}" if needed else f"more than {args.most}"
    tried = ", ".join(f"{n}: {100 * s:.0f} %" for n, s in sorted(shares.items()))
    print(f"  {label} (level spread {100 * spread:.1f} %): {answer} runs a side (share of trials calling it at n runs a side: {tried})")


def from_comparison(args):
    with open(args.comparison, encoding="utf-8") as f:
        comparison = json.load(f)
    for sequence in comparison["sequences"]:
        print(sequence["title"])
        tested = [entry["testedCells"] for entry in sequence["against"] if entry["testedCells"]]
        cells = max(tested) if tested else len(sequence["cells"])
        levels = {entry["input"]: entry["level"] for entry in sequence["spread"]}
        measured = []
        for cell in sequence["cells"]:
            for entry in cell["inputs"]:
                if entry["spread"] is not None and entry["reached"] >= 5:
                    measured.append((entry["spread"], entry["median"], entry["input"], f"{cell['cell']} {cell['fps']} fps"))
        if not measured:
            print("  no cell reached by 5 runs of an input")
            continue
        measured.sort()
        spreads = [m[0] for m in measured]
        print(f"  {len(measured)} cell measurements: spread median {100 * statistics.median(spreads):.1f} %, "
              f"quartiles {100 * statistics.quantiles(spreads, n=4)[0]:.1f}..{100 * statistics.quantiles(spreads, n=4)[2]:.1f} %;"
              f" one cell of {cells} lower by {100 * args.difference:.0f} %, called in {100 * args.power:.0f} % of trials:")
        for share, name in ((0.5, "half the cells"), (0.75, "three in four"), (0.9, "nine in ten")):
            spread, median, source, where = measured[min(len(measured) - 1, math.ceil(share * len(measured)) - 1)]
            model = CellModel(median, spread, levels.get(source), cells, args.difference)
            describe_cell(f"{name} ({where} of {source}: spread {100 * spread:.1f} %, median {median:.0f})", model, args)
        print(f"  every cell lower by {100 * args.difference:.0f} %, called in {100 * args.power:.0f} % of trials:")
        for source, level in levels.items():
            if level is not None:
                describe_level(source, level, args)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("comparison", nargs="?", help="compare --json output of an A/A comparison")
    parser.add_argument("--spread", type=float, help="a cell's run-to-run spread (coefficient of variation)")
    parser.add_argument("--count", type=float, default=5000, help="the cell's median count (its ties)")
    parser.add_argument("--level-spread", type=float, help="the spread of the sequence's level")
    parser.add_argument("--cells", type=int, default=48, help="cells tested in the sequence")
    parser.add_argument("--difference", type=float, default=0.10)
    parser.add_argument("--power", type=float, default=0.8)
    parser.add_argument("--trials", type=int, default=400)
    parser.add_argument("--most", type=int, default=150, help="largest n tried (compare takes at most 150)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    direct = args.spread is not None or args.level_spread is not None
    if (args.comparison is None) == (not direct):
        parser.error("give a comparison's JSON, or --spread and/or --level-spread")
    if args.comparison:
        from_comparison(args)
        return 0
    if args.spread is not None:
        shared = f", level spread {100 * args.level_spread:.1f} %" if args.level_spread else ", cells independent"
        print(f"one cell of {args.cells} lower by {100 * args.difference:.0f} % (spread {100 * args.spread:.1f} %, "
              f"count {args.count:.0f}{shared}), called in {100 * args.power:.0f} % of trials:")
        describe_cell("runs needed", CellModel(args.count, args.spread, args.level_spread, args.cells, args.difference),
                      args)
    if args.level_spread is not None:
        print(f"every cell lower by {100 * args.difference:.0f} %, called in {100 * args.power:.0f} % of trials:")
        describe_level("runs needed", args.level_spread, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
