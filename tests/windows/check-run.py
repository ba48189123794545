#!/usr/bin/env python3
"""Checks one end-to-end run of a benchmark program under Wine (run-program.sh).

result runs:  exit code 0; the box's message is the elapsed time in the program's format;
              every screen pixel outside the box equals the reference picture; the
              program set 640 x 480 x 24, was refused, and set x 32.
refusal runs: exit code 2; the box's message is the refusal text; the program never
              created a DirectDraw object (so the display mode was never touched).
Both:         each distinct Japanese character of the box's first line shows on the
              screenshot as a glyph of its own: ink in its cell, and no two different
              characters drawn alike (a missing font draws blanks or one box for all).
"""
import argparse
import re
import subprocess
import sys

WIDTH, HEIGHT = 640, 480
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def read_box(path):
    box, text, glyphs = None, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("box "):
                box = tuple(int(v) for v in line.split()[1:5])
            elif line.startswith("text "):
                text = line[5:]
            elif line.startswith("glyph "):
                parts = line.split(" ")
                glyphs.append((parts[1], tuple(int(v) for v in parts[2:6])))
    return box, text, glyphs


def read_screenshot(path):
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    if len(rgb) != WIDTH * HEIGHT * 3:
        sys.exit("screenshot is not 640 x 480: %d bytes" % len(rgb))
    return rgb


def cell(rgb, rect):
    left, top, right, bottom = rect
    return tuple(tuple(rgb[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3] for x in range(left, right))
                 for y in range(top, bottom))


def check_glyphs(rgb, glyphs):
    drawn = {}
    for char, rect in glyphs:
        pixels = cell(rgb, rect)
        flat = [p for row in pixels for p in row]
        background = max(set(flat), key=flat.count) if flat else None
        ink = sum(1 for p in flat if p != background)
        check(ink > 0, "glyph %s has ink in its cell %s (%d pixels)" % (char, rect, ink))
        drawn.setdefault(char, pixels)
    chars = sorted(drawn)
    alike = [(a, b) for i, a in enumerate(chars) for b in chars[i + 1:] if drawn[a] == drawn[b]]
    check(len(chars) >= 4 and not alike,
          "%d different Japanese characters, each drawn differently%s"
          % (len(chars), "" if not alike else ": alike " + str(alike)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--which", choices=["result", "refusal"], required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("--exit-code", type=int, required=True)
    ap.add_argument("--box", required=True)
    ap.add_argument("--screenshot", required=True)
    ap.add_argument("--ddraw-log", required=True)
    ap.add_argument("--reference")
    a = ap.parse_args()

    box, text, glyphs = read_box(a.box)
    rgb = read_screenshot(a.screenshot)
    with open(a.ddraw_log, encoding="utf-8", errors="replace") as f:
        trace = f.read()
    created = "DirectDrawCreate" in trace
    modes = [int(m) for m in re.findall(r"ddraw1_SetDisplayMode.*?width 640, height 480, bpp (\d+)", trace)]

    if a.which == "result":
        check(a.exit_code == 0, "%s exits 0 (got %d)" % (a.name, a.exit_code))
        m = re.fullmatch(r"実行時間   ( *\d+\.\d{3})s    \\n", text or "")
        check(m is not None and len(m.group(1)) >= 6 and (len(m.group(1)) == 6 or m.group(1)[0] != " "),
              "result box text %r" % text)
        check(created and modes[:2] == [24, 32],
              "DirectDrawCreate, then 640x480x24 refused and x32 set through the first-version "
              "interface (modes asked: %s)" % modes)
        with open(a.reference, "rb") as f:
            ref = f.read()
        left, top, right, bottom = box
        check(0 <= left < right <= WIDTH and 0 <= top < bottom <= HEIGHT
              and (right - left) * (bottom - top) < WIDTH * HEIGHT // 4,
              "box %s lies on the screen and covers less than a quarter of it" % (box,))
        compared = differ = 0
        first = None
        for y in range(HEIGHT):
            for x in range(WIDTH):
                if left <= x < right and top <= y < bottom:
                    continue
                i = 3 * (y * WIDTH + x)
                compared += 1
                # The surface's first byte is blue, its third red.
                if rgb[i:i + 3] != bytes((ref[i + 2], ref[i + 1], ref[i])):
                    differ += 1
                    first = first or (x, y)
        check(differ == 0, "%d pixels outside the box compared with the reference picture, "
              "%d differ%s" % (compared, differ, "" if first is None else " (first at %s)" % (first,)))
    else:
        check(a.exit_code == 2, "%s exits 2 (got %d)" % (a.name, a.exit_code))
        check(text == "CPUが3DNow!に対応していません。\\n", "refusal box text %r" % text)
        check(not created and not modes, "no DirectDraw object created, no display mode set")

    check_glyphs(rgb, glyphs)
    print("%s: %d checks failed" % (a.name, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
