#!/usr/bin/env python3
"""Works out escape-time results from the kernels' written operation order alone, in
Python's binary64 floats with every result rounded to binary32 through struct where the
kernel works in single precision, and finds points where the two kernels of one precision
disagree. Prints them as C++ table rows for kernel_test.cpp (it takes a few minutes).
Usage: kernel_points.py [COUNT]"""
import random
import struct
import sys

ESCAPE = 0x40800000  # 4.0f


def f32(v):
    """v rounded to the nearest binary32 (ties to even), as a Python float."""
    return struct.unpack('<f', struct.pack('<f', v))[0]


def bits(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


def x87(x, y, n, order):
    """The x87 kernels at a 53-bit significand: binary64, each operation rounded; m is
    rounded to single and tested one iteration late."""
    zr, zi, m_prev, budget = x, y, ESCAPE, n
    while True:
        zr2, zi2, cross = zr * zr, zi * zi, zr * zi
        if m_prev > ESCAPE:
            return budget
        m = f32(zr2 + zi2)
        re = zr2 - (zi2 + x) if order == 'a' else (zr2 - x) - zi2
        zi, zr = (cross + cross) - y, re
        budget -= 1
        m_prev = bits(m)
        if budget == 0:
            return 0


def single(x, y, n, order):
    """The 3DNow! kernels: binary32, each operation rounded to nearest (the regions' values
    stay far from denormals and overflow, where 3DNow! differs from IEEE)."""
    zr, zi, m_prev, budget = x, y, ESCAPE, n
    while True:
        zr2, zi2, cross = f32(zr * zr), f32(zi * zi), f32(zr * zi)
        if m_prev > ESCAPE:
            return budget
        m = f32(zr2 + zi2)
        if order == 'scalar':
            re = f32(f32(zr2 - x) - zi2)
        else:
            re = f32(f32(zr2 - zi2) - x)
        zi, zr = f32(f32(cross + cross) - y), re
        budget -= 1
        m_prev = bits(m)
        if budget == 0:
            return 0


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    rng = random.Random(11)
    found = {'x87': [], '3dnow': []}
    # Points around the boundary of the set in the reflected plane, where long orbits let
    # one rounding difference grow into a different escape iteration.
    while min(len(v) for v in found.values()) < count:
        x = f32(rng.uniform(-0.6, 2.1))
        y = f32(rng.uniform(-1.2, 1.2))
        a, b = x87(x, y, 2048, 'a'), x87(x, y, 2048, 'b')
        if a != b and len(found['x87']) < count:
            found['x87'].append((x, y, a, b))
        s, p = single(x, y, 2048, 'scalar'), single(x, y, 2048, 'packed')
        if s != p and len(found['3dnow']) < count:
            found['3dnow'].append((x, y, s, p))
    for family, rows in found.items():
        print(f'// {family}')
        for x, y, r1, r2 in rows:
            print(f'    {{{x.hex()}f, {y.hex()}f, {r1}, {r2}}},  // ({x!r}, {y!r})')


main()
