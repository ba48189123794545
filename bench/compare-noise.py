#!/usr/bin/env python3
"""How bench-suite's comparisons hold up against the noise of the machine it runs on.

Runs the built suite many times on the same build, quiet and under a periodic background
load, and reports:

false alarms  consecutive runs of the same build compared with each other (the suite's own
              verdict, through compare-results): every "faster" or "slower" is a false alarm.
sensitivity   the same pairs, the earlier run's samples scaled by known factors (1, 2, 3 and
              5 %, both ways): the share of comparisons whose verdict finds the difference,
              at the default number of runs and at 15.
interleaving  each program's relative MAD with the runs in interleaved rounds (the default)
              and in sequential order (--order sequential), side by side; and how much the
              ratio of two programs' medians within one run varies from run to run in
              either order.

It takes real time: every suite run draws each selected program (warm-up + runs) times.
Choose fewer programs with --kernels and --regions, fewer runs with --pairs and --long.

  python3 bench/compare-noise.py --suite build/native/suite/bench-suite \\
      --compare-results build/native/bench/compare-results --kernels x87a,x87b --regions whole
"""
import argparse
import glob
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FACTORS = [0.01, 0.02, 0.03, 0.05]

# Two busy processes (one per core of a two-core machine) for one second in every three.
LOAD = ("while :; do "
        "timeout 1 sh -c 'while :; do :; done' & timeout 1 sh -c 'while :; do :; done'; "
        "wait; sleep 2; done")


def run_suite(a, out, runs, order, index):
    path = os.path.join(out, "%s-%s-%d-%03d.json" % (a.condition, order, runs, index))
    command = [a.suite, "--kernels", a.kernels, "--regions", a.regions, "--runs", str(runs),
               "--order", order, "--json", path]
    started = time.time()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("bench-suite failed (%d): %s" % (done.returncode, " ".join(command)))
    print("  %s %s, %d runs: %.1f s" % (a.condition, order, runs, time.time() - started),
          flush=True)
    return path


def compare(a, base, run, factor):
    """The suite's verdicts, {program: (verdict, ratio, low, high, p)}."""
    done = subprocess.run([a.compare_results, base, run, repr(factor)], capture_output=True,
                          text=True, check=True)
    result = {}
    for line in done.stdout.splitlines():
        program, verdict, ratio, low, high, p, measure = line.split("\t")
        result[program] = (verdict, float(ratio), float(low), float(high), float(p))
    return result


def relative_mads(path):
    """{program: (wall time's relative MAD, processor time's or None)}"""
    with open(path) as f:
        doc = json.load(f)
    return {r["program"]: (r["seconds"]["relative_mad"],
                           (r.get("processor_seconds") or {}).get("relative_mad"))
            for r in doc["results"] if r["available"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--suite", required=True)
    parser.add_argument("--compare-results", required=True)
    parser.add_argument("--kernels", default="x87a,x87b")
    parser.add_argument("--regions", default="whole")
    parser.add_argument("--pairs", type=int, default=16,
                        help="interleaved runs at the default count per condition")
    parser.add_argument("--sequential", type=int, default=6,
                        help="sequential runs per condition, alternating with interleaved ones")
    parser.add_argument("--long", type=int, default=6, help="runs of 15 per condition")
    parser.add_argument("--conditions", default="quiet,load",
                        help="quiet, load or both (the default)")
    parser.add_argument("--keep", help="keep the result files in this folder")
    parser.add_argument("--analyse", metavar="FOLDER",
                        help="run nothing: analyse the result files kept in FOLDER")
    a = parser.parse_args()
    files = {}  # (condition, order, runs) -> [paths in time order]
    if a.analyse:
        for path in sorted(glob.glob(os.path.join(a.analyse, "*.json"))):
            condition, order, runs, _ = os.path.basename(path)[:-5].split("-")
            files.setdefault((condition, order, int(runs)), []).append(path)
        report(a, files, None, a.analyse)
        return
    out = a.keep or tempfile.mkdtemp(prefix="compare-noise-")
    os.makedirs(out, exist_ok=True)

    started = time.time()
    for condition in a.conditions.split(","):
        a.condition = condition
        load = None
        if condition == "load":
            load = subprocess.Popen(["bash", "-c", LOAD], start_new_session=True)
        try:
            print("%s:" % condition, flush=True)
            for i in range(a.pairs):
                files.setdefault((condition, "interleaved", 5), []).append(
                    run_suite(a, out, 5, "interleaved", i))
                if i < a.sequential:
                    files.setdefault((condition, "sequential", 5), []).append(
                        run_suite(a, out, 5, "sequential", i))
            for i in range(a.long):
                files.setdefault((condition, "interleaved", 15), []).append(
                    run_suite(a, out, 15, "interleaved", i))
        finally:
            if load:
                os.killpg(load.pid, signal.SIGTERM)
                load.wait()
    report(a, files, time.time() - started, out)


def spread(values):
    """The relative MAD of a list of values, in %."""
    m = statistics.median(values)
    return 100 * statistics.median([abs(v - m) for v in values]) / m


def medians(path, key):
    with open(path) as f:
        doc = json.load(f)
    return [(r["program"], r[key]["median"]) for r in doc["results"]
            if r["available"] and r.get(key)]


def report(a, files, elapsed, out):
    # False alarms: each run against the one before it, same condition, order and count.
    print("\n## False alarms (consecutive runs of the same build)\n")
    print("| condition | order | runs | comparisons | verdicts | faster | slower |")
    print("|---|---|---:|---:|---:|---:|---:|")
    total_comparisons = total_verdicts = total_alarms = 0
    for (condition, order, runs), paths in sorted(files.items()):
        verdicts = {"faster": 0, "slower": 0, "within noise": 0}
        for base, run in zip(paths, paths[1:]):
            for v in compare(a, base, run, 1.0).values():
                verdicts[v[0]] += 1
        n = sum(verdicts.values())
        total_comparisons += len(paths) - 1
        total_verdicts += n
        total_alarms += verdicts["faster"] + verdicts["slower"]
        print("| %s | %s | %d | %d | %d | %d | %d |" % (condition, order, runs, len(paths) - 1, n,
                                                      verdicts["faster"], verdicts["slower"]))
    print("\nall: %d comparisons, %d verdicts, %d faster or slower" %
          (total_comparisons, total_verdicts, total_alarms))

    # Sensitivity: the earlier run's samples scaled by 1 + f (this run is then f faster) and
    # by 1 / (1 + f) (this run is f slower).
    print("\n## Sensitivity (share of comparisons that find a known difference)\n")
    print("| runs | trials per factor | " + " | ".join("%g %%" % (100 * f) for f in FACTORS) + " |")
    print("|---:|---:|" + "---:|" * len(FACTORS))
    for runs in (5, 15):
        found = {f: 0 for f in FACTORS}
        wrong = {f: 0 for f in FACTORS}
        trials = 0
        for condition in ("quiet", "load"):
            paths = files.get((condition, "interleaved", runs), [])
            for base, run in zip(paths, paths[1:]):
                for f in FACTORS:
                    for scale, expect, other in ((1 + f, "faster", "slower"),
                                                 (1 / (1 + f), "slower", "faster")):
                        result = compare(a, base, run, scale)
                        for v in result.values():
                            found[f] += v[0] == expect
                            wrong[f] += v[0] == other
                        if f == FACTORS[0]:
                            trials += len(result)
        print("| %d | %d | " % (runs, trials) +
              " | ".join("%.0f %% (%d)" % (100.0 * found[f] / max(trials, 1), found[f])
                         for f in FACTORS) + " |")
        if any(wrong.values()):
            print("\nverdicts in the wrong direction at %d runs: %s" % (runs, wrong))

    # Interleaving: relative MAD per program and condition, sequential against interleaved.
    print("\n## Relative MAD: sequential against interleaved (median over runs, in %)\n")
    print("| condition | program | wall, sequential | wall, interleaved | processor, sequential "
          "| processor, interleaved | runs each |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for condition in ("quiet", "load"):
        seq = files.get((condition, "sequential", 5), [])
        inter = files.get((condition, "interleaved", 5), [])[:len(seq)]
        per = {}
        for order, paths in (("sequential", seq), ("interleaved", inter)):
            for path in paths:
                for program, mad in relative_mads(path).items():
                    per.setdefault(program, {}).setdefault(order, []).append(mad)
        for program in sorted(per):
            s, i = per[program].get("sequential", []), per[program].get("interleaved", [])
            figures = []
            for which in (0, 1):
                for values in (s, i):
                    v = [x[which] for x in values if x[which] is not None]
                    figures.append("%.2f" % (100 * statistics.median(v)) if v else "-")
            print("| %s | %s | %s | %d |" % (condition, program, " | ".join(figures), len(s)))

    # Within each run, every program's median against the first program's: how much that
    # ratio varies from run to run (relative MAD over the runs, in %).
    print("\n## Ratio to the first program within a run: its spread over the runs (%)\n")
    print("| condition | programs | measure | sequential | interleaved | runs each |")
    print("|---|---|---|---:|---:|---:|")
    for condition in ("quiet", "load"):
        seq = files.get((condition, "sequential", 5), [])
        inter = files.get((condition, "interleaved", 5), [])[:len(seq)]
        if not seq:
            continue
        for key, measure in (("seconds", "wall"), ("processor_seconds", "processor")):
            ratios = {}
            for order, paths in (("sequential", seq), ("interleaved", inter)):
                for path in paths:
                    m = medians(path, key)
                    for program, value in m[1:]:
                        ratios.setdefault((m[0][0], program), {}).setdefault(order, []).append(
                            value / m[0][1])
            for (first, program), by_order in sorted(ratios.items()):
                print("| %s | %s / %s | %s | %.2f | %.2f | %d |" % (
                    condition, program, first, measure, spread(by_order["sequential"]),
                    spread(by_order["interleaved"]), len(by_order["sequential"])))
    if elapsed is not None:
        print("\nsuite runs took %.0f s" % elapsed)
    print("result files in %s" % out)


if __name__ == "__main__":
    main()
