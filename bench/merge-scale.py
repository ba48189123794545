#!/usr/bin/env python3
"""bench-suite merge at scale: N result files made from one real result (eighteen processor
models by CPUID vendor, family, model and brand, a label per machine, the samples scaled to
each machine; one in ten without core cycles, as an earlier version wrote it; a few files
twice), merged with every output (--markdown, --html, --csv, --bbcode), and beside it
Python's json module parsing the same files, for N = 10, 100, 1,000 and 10,000. Each is a
process of its own, timed from start to end and in processor seconds, with its peak
resident memory (GNU time, /usr/bin/time, from the Debian package "time"). The two run in
turn, --repeat times (default 5): the figures are medians, and the ratio of the merge's
seconds to the parse's is the median of the pairs' ratios with their lowest and highest,
since on a shared machine one pair alone can be far off.

  python3 bench/merge-scale.py --suite build/native/suite/bench-suite --result RUN.json

RUN.json is the --json file of a run of the native suite with core cycles, e.g.
  bench-suite --kernels x87a,x87b --runs 5 --json RUN.json
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "suite"))
import collection  # noqa: E402

PARSE = "import json, sys\nfor name in sys.argv[1:]:\n    with open(name, 'rb') as f:\n        json.load(f)\n"


def timed(command, cwd):
    """Seconds from start to end, processor seconds (user and system) and peak resident
    memory in MB of one process, as GNU time reports them. On a loaded machine the
    processor seconds tell more than the seconds from start to end."""
    report = os.path.join(cwd, "time.txt")
    run = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%e %U %S %M"] + command, cwd=cwd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if run.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (command[0], run.returncode, run.stderr[-500:]))
    with open(report) as f:
        elapsed, user, system, kb = f.read().split()[-4:]
    return float(elapsed), float(user) + float(system), int(kb) / 1024.0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--suite", required=True)
    p.add_argument("--result", required=True, help="a run's --json file with core cycles")
    p.add_argument("--sizes", default="10,100,1000,10000")
    p.add_argument("--work", help="folder for the files (default: a temporary one)")
    p.add_argument("--repeat", type=int, default=5, help="pairs of runs per size (default 5)")
    a = p.parse_args()
    suite = os.path.abspath(a.suite)
    work = a.work or tempfile.mkdtemp(prefix="merge-scale-")
    # Every line within 79 columns.
    print("%7s %5s  %6s %5s %5s %5s  %6s %5s  %s" % (
        "results", "files", "merge", "cpu", "peak", "page", "json", "cpu", "merge / json"))
    print("%7s %5s  %6s %5s %5s %5s  %6s %5s  %s" % ("", "MB", "s", "s", "MB", "MB", "s", "s", "s (range) cpu"))
    for n in (int(x) for x in a.sizes.split(",")):
        folder = os.path.join(work, "n%d" % n)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        names, _ = collection.make_collection(os.path.abspath(a.result), folder, n,
                                              without_cycles_every=10, duplicates=max(1, n // 100))
        size = sum(os.path.getsize(os.path.join(folder, f)) for f in names) / 1e6
        # Python once first, so that both read the files from the page cache.
        timed([sys.executable, "-c", PARSE] + names, folder)
        merges, parses = [], []
        for _ in range(a.repeat):
            merges.append(timed([suite, "merge"] + names + ["--markdown", "m.md", "--html", "m.html",
                                                            "--csv", "m.csv", "--bbcode", "m.txt"], folder))
            parses.append(timed([sys.executable, "-c", PARSE] + names, folder))
        page = os.path.getsize(os.path.join(folder, "m.html")) / 1e6
        ratios = sorted(m[0] / p[0] for m, p in zip(merges, parses))
        cpu_ratio = statistics.median(m[1] / p[1] for m, p in zip(merges, parses))
        median = [statistics.median(x[k] for x in merges) for k in range(3)]
        py = [statistics.median(x[k] for x in parses) for k in range(2)]
        print("%7d %5.1f  %6.3f %5.2f %5.1f %5.2f  %6.3f %5.2f  %.2f (%.2f-%.2f) %.2f" % (
            n, size, median[0], median[1], median[2], page, py[0], py[1], statistics.median(ratios),
            ratios[0], ratios[-1], cpu_ratio), flush=True)
        if not a.work:
            shutil.rmtree(folder)
    if not a.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
