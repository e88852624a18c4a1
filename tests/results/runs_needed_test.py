#!/usr/bin/env python3
"""scripts/runs_needed.py's model against every split counted here and against the arithmetic of the
line: its exact test with ties, its distribution of U without ties, and its calls at 5 % over a family.

    runs_needed_test.py PATH/TO/scripts/runs_needed.py
"""
import importlib.util
import itertools
import math
import random
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left beside the script in the source tree
spec = importlib.util.spec_from_file_location("runs_needed", sys.argv.pop(1))
runs_needed = importlib.util.module_from_spec(spec)
spec.loader.exec_module(runs_needed)


def enumerated_tail(a, b):
    """Splits of the pooled values whose second set's mid-rank sum lies at least as far from its mean."""
    pooled = a + b
    ranks = [sum(1 for y in pooled if y < x) + (sum(1 for y in pooled if y == x) + 1) / 2 for x in pooled]
    m = len(b)
    centre = m * (len(pooled) + 1) / 2
    observed = abs(sum(ranks[len(a):]) - centre)
    return sum(1 for chosen in itertools.combinations(range(len(pooled)), m)
               if abs(sum(ranks[i] for i in chosen) - centre) >= observed - 1e-9)


class RunsNeededModel(unittest.TestCase):
    def test_exact_test_with_ties_against_every_split(self):
        rng = random.Random(9)
        for _ in range(300):
            n, m, values = rng.randint(1, 7), rng.randint(1, 7), rng.randint(2, 5)
            a = [100 * rng.randrange(values) for _ in range(n)]
            b = [100 * (rng.randrange(values) + rng.randrange(2)) for _ in range(m)]
            tail, splits = enumerated_tail(a, b), math.comb(n + m, n)
            for numerator, denominator in ((1, 20), (1, 960), (3, 40), (1, 4), (1, 1)):
                self.assertEqual(runs_needed.called_alone_or_lifted(a, b, numerator, denominator),
                                 tail * denominator <= numerator * splits, (a, b, numerator, denominator))

    def test_untied_distribution_of_u_against_every_split(self):
        for n in range(1, 7):
            counts = [0] * (n * n + 1)
            for chosen in itertools.combinations(range(2 * n), n):
                counts[sum(chosen) - n * (n - 1) // 2] += 1
            tails, splits = runs_needed.untied_tails(n)
            self.assertEqual(splits, math.comb(2 * n, n))
            for u in range(n * n + 1):
                far = abs(2 * u - n * n)
                self.assertEqual(tails[u], sum(c for v, c in enumerate(counts) if abs(2 * v - n * n) >= far), (n, u))

    def test_calls_at_the_line(self):
        # 1 run against 39 apart: 2 of 40 splits, exactly 5 %; against 19 tied runs 1 of 20.
        self.assertTrue(runs_needed.called_alone_or_lifted([1], list(range(2, 41)), 1, 20))
        self.assertFalse(runs_needed.called_alone_or_lifted([1], list(range(2, 40)), 1, 20))
        self.assertTrue(runs_needed.called_alone_or_lifted([1], [2] * 19, 1, 20))
        self.assertFalse(runs_needed.called_alone_or_lifted([1], [2] * 18, 1, 20))

    def test_a_lone_cell_among_48_with_5_runs_a_side_is_never_called(self):
        # Its best p, 2/252, is above 0.05 / 48; lifting the line that far takes 7 of the other 47 at
        # their best too. A cell alone in its family, 4 runs a side apart (2/70), always is.
        rng = random.Random(3)
        among = runs_needed.CellModel(5000, 0.01, None, 48, 0.5)
        self.assertFalse(any(among.trial_called(5, rng, runs_needed.untied_tails(5)) for _ in range(100)))
        alone = runs_needed.CellModel(5000, 0.01, None, 1, 0.5)
        self.assertTrue(all(alone.trial_called(4, rng, runs_needed.untied_tails(4)) for _ in range(100)))
        self.assertFalse(any(alone.trial_called(3, rng, runs_needed.untied_tails(3)) for _ in range(100)))


if __name__ == "__main__":
    unittest.main()
