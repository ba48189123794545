#!/usr/bin/env python3
"""Critical values of the Mann-Whitney U at the two-sided 1 % level, by an exact count of
U's null distribution (no ties): f(m, n, u) = f(m - 1, n, u - n) + f(m, n - 1, u). For
each pair of sample sizes, the largest u with 2 * P(U <= u) <= 0.01, or -1 where none.
Usage: mann_whitney_critical.py M N [M N ...]"""
import sys
from functools import lru_cache
from math import comb


@lru_cache(maxsize=None)
def count(m, n, u):
    """Arrangements of m and n values with U = u."""
    if u < 0:
        return 0
    if m == 0 or n == 0:
        return 1 if u == 0 else 0
    return count(m - 1, n, u - n) + count(m, n - 1, u)


def critical(m, n, alpha=0.01):
    total = comb(m + n, m)
    below, best = 0, -1
    for u in range(m * n // 2 + 1):
        below += count(m, n, u)
        if 2 * below <= alpha * total:
            best = u
        else:
            break
    return best


sys.setrecursionlimit(100000)
args = [int(a) for a in sys.argv[1:]]
for m, n in zip(args[::2], args[1::2]):
    print(m, n, critical(m, n))
