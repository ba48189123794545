#!/usr/bin/env python3
"""bench-suite merge on real and crafted result files.

Real files, made here by the programs themselves: the Linux suite (--suite), and where
given the portable build (--portable), the Windows suite under Wine (--exe), and the Linux
suite on an emulated 3DNow! processor (--qemu: qemu-x86_64 -cpu phenom, the whole view and
the 3DNow! pair only, to stay cheap). With --require-all, each of those must be given.

Crafted from the Linux run: another processor (the base, every time nine times the
native's, ticks 1.2 times), a file of an older version (no label, no suite block, no CPUID,
no samples, no ticks, no counter rate), a file with another iteration count for one
program, two files under one label, a copy of a file, and the native run slower by one factor
on the same machine and on another.

Checked: every real file against the result format's schema (suite/result.schema.json);
exit code 0; a second run's --compare against the first and their merge give each program
the same measure, ratio, interval and verdict; one CSV line per result and program, read back by Python's csv
module (RFC 4180, UTF-8 without control characters, CR LF); the labels; the ratios against the base and their
verdicts, computed here from the files; the speed-ups; which results are set apart and
why; the Markdown and the HTML (self-contained, one bar per comparable machine and
program); the console table within 79 columns for eight machines; --base by file and by
label; hostile text in a file's fields (terminal escapes, formulas, markup, invalid UTF-8,
control characters, an overlong field) through every output of merge and --compare, each
output against its rule. Bad input (a missing file, a folder, not JSON, not a result, a count beyond 2^53,
one file, fewer than two comparable results, an unknown or ambiguous or set-apart base, an
unknown option, an unwritable output): exit code 2, the file and the problem named,
nothing written. A copy merged once, naming both files; the note that the machine's speed
changed only between two results of one machine.
With --exe the merges also run in the Windows suite, whose outputs must be byte for byte
the Linux suite's.
"""
import argparse
import copy
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(command, cwd, seconds):
    p = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=seconds)
    err = re.sub(rb"^.*wine-run\.sh: line \d+: warning: setlocale.*\n", b"", p.stderr, flags=re.M)
    return p.returncode, p.stdout.decode("ascii", "replace"), err.decode("ascii", "replace")


def linux(a, args, cwd, seconds=300, emulator=()):
    return run(list(emulator) + [a.suite] + args, cwd, seconds)


def windows(a, args, cwd, seconds=300):
    return run(["bash", a.wine_run, a.prefix, str(seconds), a.exe] + args, cwd, seconds + 30)


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def save(doc, path):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)


SMALL = ["--kernels", "x87a,x87b", "--regions", "whole", "--runs", "5", "--warmup", "0"]


SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "suite", "results",
                      "result.schema.json")


def check_schema(work, files):
    """Every result file a program wrote here holds what the result format's schema says."""
    import jsonschema
    with open(SCHEMA, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    for name in files:
        errors = list(validator.iter_errors(load(os.path.join(work, name))))
        check(not errors, "%s follows the result schema%s" % (
            name, "".join("\n     %s: %s" % (list(e.absolute_path), e.message[:200]) for e in errors[:5])))


def make_real_files(a, work):
    """The real result files: [(file, kind)]."""
    made = []
    status, out, err = linux(a, SMALL + ["--label", 'Linux "native", x86-64', "--json",
                                         "native.json"], work)
    check(status == 0, "native run exits with 0 (%d) %s" % (status, err[-300:] if status else ""))
    made.append(("native.json", "native"))
    if a.portable:
        status, out, err = run([a.portable] + SMALL + ["--json", "portable.json"], work, 300)
        check(status == 0, "portable run exits with 0 (%d)" % status)
        made.append(("portable.json", "portable"))
    if a.exe:
        status, out, err = windows(a, SMALL + ["--label", "Windows suite under Wine", "--json",
                                               "wine.json", "--csv", "wine-run.csv"], work, 600)
        check(status == 0, "Windows run under Wine exits with 0 (%d) %s" % (status, err[-300:] if status else ""))
        made.append(("wine.json", "wine"))
        with open(os.path.join(work, "wine-run.csv"), "rb") as f:
            rows = list(csv.reader(io.StringIO(f.read().decode("ascii"), newline="")))
        picture = rows[0].index("picture_matches") if rows and "picture_matches" in rows[0] else -1
        check(len(rows) == 3 and rows[1][0] == "Windows suite under Wine"
              and rows[1][2] == "bench-x87a-whole" and picture >= 0 and rows[2][picture] == "yes",
              "the Windows run's --csv: a header and one line per program")
    if a.qemu:
        status, out, err = linux(a, ["--kernels", "3dnow-scalar,3dnow-packed", "--regions",
                                     "whole", "--label", "Phenom under QEMU", "--json",
                                     "emulated.json"], work, 900, [a.qemu, "-cpu", "phenom"])
        check(status == 0, "emulated run exits with 0 (%d) %s" % (status, err[-300:] if status else ""))
        made.append(("emulated.json", "emulated"))
    return made


def k6_cycles(r, native):
    """A crafted K6-2 result's core cycles: 1.8 times those of the same program in the
    native run, whatever this machine's clock (a K6-2 needs about that many more cycles per
    iteration than a current core), so that the verdict on cycles does not hang on it. The
    factor is widened by the native runs' own spread (their highest over their lowest), so
    that every crafted run lies above every native one even when a loaded machine spread
    the native runs by more than 1.8."""
    same = next(n for n in native["results"] if n["program"] == r["program"].replace("3dnow-scalar", "x87a")
                .replace("3dnow-packed", "x87a"))
    if not same.get("cycles"):
        return
    share = r["seconds"]["median"] / (9 * same["seconds"]["median"])  # the 3DNow! kernels' share
    c = same["cycles"]
    samples = c.get("samples") or [c["median"]]
    factor = 1.8 * share * max(samples) / min(samples)
    r["cycles"] = {k: [factor * x for x in v] if isinstance(v, list) else
                   (factor * v if k in ("median", "min", "max", "mad") else v)
                   for k, v in c.items()}
    r["cycles_per_iteration"] = r["cycles"]["median"] / r["iterations"]


def median(values):
    s = sorted(values)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


def restate(r):
    """A crafted result made to agree with its own samples, as the suite checks when it
    reads a file: each measure's median, min and max from its samples, and the figures per
    iteration from those."""
    if not r.get("available"):
        return
    for key in ("seconds", "processor_seconds", "tsc_ticks", "cycles"):
        m = r.get(key)
        if m and m.get("samples"):
            m.update(median=median(m["samples"]), min=min(m["samples"]), max=max(m["samples"]))
    per = 1.0 / r["iterations"]
    if r["seconds"].get("samples"):
        r["ns_per_iteration"] = 1e9 * r["seconds"]["median"] * per
    for key, figure in (("tsc_ticks", "tsc_ticks_per_iteration"), ("cycles", "cycles_per_iteration")):
        if (r.get(key) or {}).get("samples"):
            r[figure] = r[key]["median"] * per


def scaled(runs, factor):
    """A measure's runs, every sample and its summary times `factor`."""
    return {k: [factor * x for x in v] if isinstance(v, list) else
            (factor * v if k in ("median", "min", "max", "mad") else v)
            for k, v in runs.items()} if runs else runs


def craft_files(work):
    native = load(os.path.join(work, "native.json"))
    k6 = copy.deepcopy(native)
    k6["machine"].update(label="K6-2 450 @ 100 MHz bus, Windows 98 SE",
                         processor="AMD-K6(tm) 3D processor", vendor="AuthenticAMD",
                         os="Windows 4.10 build 2222 A", tsc_hz=450.1e6,
                         cpuid={"vendor": "AuthenticAMD", "family": 5, "model": 8,
                                "stepping": 12, "brand": "AMD-K6(tm) 3D processor"})
    for r in k6["results"]:
        s = r["seconds"]
        r["seconds"] = {"median": 9 * s["median"], "min": 9 * s["min"], "max": 9 * s["max"],
                        "samples": [9 * v for v in s["samples"]]}
        # Nine times slower in processor time too, which the verdicts test where both have it.
        if r.get("processor_seconds"):
            r["processor_seconds"] = {k: [9 * x for x in v] if isinstance(v, list) else 9 * v
                                      for k, v in r["processor_seconds"].items()
                                      if k in ("median", "min", "max", "samples")}
        r["tsc_ticks"] = scaled(r.get("tsc_ticks"), 1.2)
        r["tsc_ticks_per_iteration"] = 1.2 * r["tsc_ticks_per_iteration"]
        k6_cycles(r, native)
        restate(r)
    k6["machine"]["core_clock"] = dict(native["machine"].get("core_clock") or {}, hz=450.1e6, mhz=450.1,
                                       min_hz=449.9e6, max_hz=450.2e6, core_clock_to_counter=1.0,
                                       counter_counts_core_cycles=True, method="chain of dependent 32-bit integer adds",
                                       cycles_per_add=1, chain_adds=450000, relative_mad=0.0002, rounds=5)
    # Its 3DNow! kernels draw the whole view in half and in 0.4 of x87a's time, with the
    # iteration counts pinned for every system.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pinned_outputs.h")) as f:
        pinned = dict((n, int(v)) for n, v in re.findall(r'\{"(bench-[^"]+)", (\d+)\}', f.read()))
    x87a = next(r for r in k6["results"] if r["program"] == "bench-x87a-whole")
    for kernel, share in (("scalar", 0.5), ("packed", 0.4)):
        r = copy.deepcopy(x87a)
        r.update(program="bench-3dnow-%s-whole" % kernel, iterations=pinned["bench-3dnow-%s-whole" % kernel],
                 kernel="Kernel3DNow" + kernel.capitalize())
        r["seconds"] = {k: [share * x for x in v] if isinstance(v, list) else share * v
                        for k, v in x87a["seconds"].items()}
        if r.get("processor_seconds"):
            r["processor_seconds"] = {k: [share * x for x in v] if isinstance(v, list) else share * v
                                      for k, v in x87a["processor_seconds"].items()}
        # Ticks at the counter's 450.1 MHz.
        r["tsc_ticks"] = scaled(r["seconds"], 450.1e6)
        k6_cycles(r, native)
        restate(r)
        k6["results"].append(r)
    save(k6, os.path.join(work, "k6-2.json"))

    # As the first version wrote it: no system, label, suite, CPUID, samples, ticks or
    # counter rate; the 3DNow! kernels listed as unavailable.
    old = {"machine": {"processor": "AMD Athlon(tm) Processor", "vendor": "AuthenticAMD",
                       "has_3dnow": True, "probe": "Has3DNow()", "build": "assembly",
                       "emulated": False, "emulation_evidence": None, "timings": "native"},
           "settings": native["settings"], "results": []}
    for r in native["results"]:
        s = r["seconds"]
        old["results"].append({"program": r["program"], "kernel": r["kernel"],
                               "region": r["region"], "reference": r["reference"],
                               "available": True, "iterations": r["iterations"],
                               "seconds": {"median": 2 * s["median"], "min": 2 * s["min"],
                                           "max": 2 * s["max"]},
                               "ns_per_iteration": 2 * r["ns_per_iteration"],
                               "relative_speed": r["relative_speed"],
                               "outside_kernel_share": r["outside_kernel_share"],
                               "picture_matches_reference": True})
    old["results"].append({"program": "bench-3dnow-packed-whole", "kernel": "Kernel3DNowPacked",
                           "region": "kRegionWhole", "reference": "Kernel3DNowPackedModel",
                           "available": False, "reason": "processor has no 3DNow!",
                           "iterations": None, "seconds": None, "ns_per_iteration": None,
                           "relative_speed": None, "outside_kernel_share": None,
                           "picture_matches_reference": None})
    save(old, os.path.join(work, "old.json"))

    wrong = copy.deepcopy(native)
    wrong["machine"]["label"] = "another picture"
    wrong["results"][0]["iterations"] += 1000
    restate(wrong["results"][0])
    save(wrong, os.path.join(work, "wrong-count.json"))

    # Two machines under one label: the second's runs 1 % slower, so that it is not the
    # first's result again (which merge would merge once).
    for name, factor in (("twin-a.json", 1.0), ("twin-b.json", 1.01)):
        twin = copy.deepcopy(native)
        twin["machine"]["label"] = "Twin"
        for r in twin["results"]:
            for key in ("seconds", "processor_seconds", "tsc_ticks", "cycles"):
                if r.get(key):
                    r[key] = scaled(r[key], factor)
            restate(r)
        save(twin, os.path.join(work, name))
    return ["k6-2.json", "old.json", "wrong-count.json", "twin-a.json", "twin-b.json"]


def rank_test_p(base, other):
    """Two-sided exact Mann-Whitney p-value for two samples without ties."""
    n, m = len(base), len(other)
    u = sum(1 for x in other for y in base if x < y)
    # counts[k]: the orderings of n + m values in which U = k, by the usual recursion.
    counts = {(0, 0): [1]}

    def dist(a, b):
        if (a, b) not in counts:
            out = [0] * (a * b + 1)
            if a:
                for k, c in enumerate(dist(a - 1, b)):
                    out[k] += c
            if b:
                for k, c in enumerate(dist(a, b - 1)):
                    out[k + a] += c
            counts[(a, b)] = out
        return counts[(a, b)]

    d = dist(n, m)
    total = sum(d)
    below, above = sum(d[:u + 1]), sum(d[u:])
    return min(1.0, 2 * min(below, above) / total)


def verdict(base, other):
    """The suite's verdict where the medians lie far apart (the crafted machines here):
    faster or slower when the rank test rejects at 1 %; no test where a side has no samples."""
    if len(base) == 0 or len(other) == 0:
        return "no test"
    if rank_test_p(base, other) >= 0.01:
        return "within noise"
    return "faster" if sorted(other)[len(other) // 2] < sorted(base)[len(base) // 2] else "slower"


def ns_samples(r):
    per = 1e9 / r["iterations"]
    return [v * per for v in r["seconds"].get("samples") or []]


def tested_samples(base, other):
    """The samples the verdict rests on, per iteration: core cycles where both results have
    them, else processor time where both have it, else wall time (as --compare)."""
    def processor(r):
        per = 1e9 / r["iterations"]
        return [v * per for v in (r.get("processor_seconds") or {}).get("samples") or []]

    def cycles(r):
        return [v / r["iterations"] for v in (r.get("cycles") or {}).get("samples") or []]
    if cycles(base) and cycles(other):
        return cycles(base), cycles(other)
    if processor(base) and processor(other):
        return processor(base), processor(other)
    return ns_samples(base), ns_samples(other)


def tested_measure(base, other):
    """The name of the measure tested_samples takes."""
    def has(r, key):
        return bool((r.get(key) or {}).get("samples"))
    if not has(base, "seconds") or not has(other, "seconds"):
        return "wall time"
    if has(base, "cycles") and has(other, "cycles"):
        return "core cycles"
    if has(base, "processor_seconds") and has(other, "processor_seconds"):
        return "processor time"
    return "wall time"


def picture_median(r, measure):
    """The whole picture's median on a measure: what a speed-up divides."""
    key = {"core cycles": "cycles", "processor time": "processor_seconds", "wall time": "seconds"}[measure]
    return r[key]["median"]


def ns_range(r):
    per = 1e9 / r["iterations"]
    s = r["seconds"]
    return (s["min"] * per, s["max"] * per), s["median"] * per


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    check(csv_broken(data) == "", "%s is UTF-8 without control characters: %s"
          % (os.path.basename(path), csv_broken(data)))
    check(data.count(b"\n") == data.count(b"\r\n") and data.endswith(b"\r\n"),
          "%s ends every line with CR LF" % os.path.basename(path))
    return list(csv.DictReader(io.StringIO(data.decode("utf-8", "replace"), newline="")))


def check_collection_of_all(a, work, files):
    status, out, err = linux(a, ["merge"] + files + ["--csv", "all.csv"], work)
    width = max(len(line) for line in out.splitlines()) if out else 0
    named = {r["file"] for r in read_csv(os.path.join(work, "all.csv"))} if status == 0 else set()
    check(status == 0 and width <= 79 and named == set(files),
          "all %d results merge as a collection within 79 columns (%d), each in the CSV (%s)"
          % (len(files), width, ", ".join(sorted(set(files) - named)) or "all"))


def check_merge(a, work, files):
    """The full merge: every file, the crafted K6-2 first (the base)."""
    status, out, err = linux(a, ["merge"] + files + ["--csv", "m.csv", "--markdown", "m.md",
                                                      "--html", "m.html"], work)
    check(status == 0, "merge of %d files exits with 0 (%d) %s" % (len(files), status, err))
    if status != 0:
        return
    docs = {f: load(os.path.join(work, f)) for f in files}
    rows = read_csv(os.path.join(work, "m.csv"))
    expected_rows = sum(1 for f in files for r in docs[f]["results"] if r["available"])
    check(len(rows) == expected_rows, "one CSV line per result and timed program (%d, %d)"
          % (len(rows), expected_rows))
    by = {(r["file"], r["program"]): r for r in rows}
    labels = {f: {r["label"] for r in rows if r["file"] == f} for f in files}

    expected_labels = {"k6-2.json": "K6-2 450 @ 100 MHz bus, Windows 98 SE",
                       "old.json": "AMD Athlon(tm) Processor",
                       "twin-a.json": "Twin (twin-a.json)", "twin-b.json": "Twin (twin-b.json)",
                       "native.json": 'Linux "native", x86-64'}
    for f, label in expected_labels.items():
        check(labels.get(f) == {label}, "%s: label %r (got %s)" % (f, label, labels.get(f)))

    # Which results are set apart, and why.
    apart_reason = {"emulated.json": "emulated processor", "portable.json": "portable C++ kernels"}
    for f in files:
        for r in (r for r in rows if r["file"] == f):
            reason = r["set_apart_reason"]
            if f in apart_reason:
                ok = r["comparable"] == "no" and reason.startswith(apart_reason[f])
            elif f == "wrong-count.json" and r["program"] == docs[f]["results"][0]["program"]:
                n = docs[f]["results"][0]["iterations"]
                ok = r["comparable"] == "no" and reason.startswith(
                    "%d iterations where the others have %d" % (n, n - 1000))
            else:
                ok = r["comparable"] == "yes" and reason == ""
            check(ok, "%s %s: comparable %s, reason %r" % (f, r["program"], r["comparable"], reason))
    check({r["file"] for r in rows if r["base"] == "yes"} == {"k6-2.json"}, "the first file is the base")

    # Ratios and verdicts against the base, from the files' own samples: on the measure that
    # decides, whose name stands beside each.
    base = {r["program"]: r for r in docs["k6-2.json"]["results"] if r["available"]}
    for f in files:
        for r in (r for r in docs[f]["results"] if r["available"]):
            row = by[(f, r["program"])]
            if f == "k6-2.json" or row["comparable"] == "no":
                check(row["ratio_to_base"] == "" and row["verdict"] == "",
                      "%s %s: no ratio (base or set apart)" % (f, r["program"]))
                continue
            b = base[r["program"]]
            tested = tested_samples(b, r)
            expected = (median(tested[1]) / median(tested[0]) if tested[0] and tested[1] else
                        ns_range(r)[1] / ns_range(b)[1])
            ratio = float(row["ratio_to_base"])
            check(abs(ratio - expected) < 1e-6 * ratio and row["ratio_measure"] == tested_measure(b, r) and (
                      abs(ratio - 1) < 0.05 or row["verdict"] == verdict(*tested)),
                  "%s %s: ratio %.6f on %s (expected %.6f on %s), verdict %s" % (
                      f, r["program"], ratio, row["ratio_measure"], expected, tested_measure(b, r),
                      row["verdict"]))
            check(row["ticks_per_iteration"] == ("" if not r.get("tsc_ticks_per_iteration") else
                                                 "%.9g" % r["tsc_ticks_per_iteration"]),
                  "%s %s: ticks per iteration as its file states them" % (f, r["program"]))
    native_rows = [by[("native.json", p)] for p in ("bench-x87a-whole", "bench-x87b-whole")]
    cycles = all(row["ratio_measure"] == "core cycles" for row in native_rows)
    check(all((float(r["ratio_to_base"]) < 1 / 1.8 if cycles else abs(float(r["ratio_to_base"]) - 1 / 9) < 1e-6)
              and r["verdict"] == "faster" for r in native_rows),
          "native against the K6-2: below 1/1.8 of its core cycles (or 1/9 of its time), faster")
    old_rows = [r for r in rows if r["file"] == "old.json"]
    check(len(old_rows) == 2 and all(
              r["ticks_per_iteration"] == "" and r["counter_mhz"] == "" and r["suite_version"] == "" and
              r["system"] == "" and r["kernels"] == "assembly" and r["picture_matches"] == "yes"
              and r["verdict"] == "no test" and r["ratio_measure"] == "wall time"
              and abs(float(r["ratio_to_base"]) - 2 / 9) < 1e-6 for r in old_rows),
          "the first version's file: its two timed programs; no ticks, counter, system or "
          "version; no test, 2/9 of the base's wall time")

    # Speed-ups: the picture's time with x87a over its time with x87b, per comparable machine.
    table = out
    for f in files:
        doc = docs[f]
        if any(r["comparable"] == "no" for r in rows if r["file"] == f):
            continue
        res = {r["program"]: r for r in doc["results"]}
        a, b = res["bench-x87a-whole"], res["bench-x87b-whole"]
        measure = tested_measure(a, b)
        expected = picture_median(a, measure) / picture_median(b, measure)
        check(("%.3f" % expected) in re.search(r"^whole x87b/x87a .*$", table, re.M).group(0),
              "%s: speed-up x87b/x87a %.3f in the table" % (f, expected))

    for name, value in (("scalar/x87a", 2.0), ("packed/x87a", 2.5), ("packed/scalar", 1.25)):
        row = re.search(r"^whole %s +(\S+)" % re.escape(name), table, re.M)
        check(row is not None and row.group(1) == "%.3f" % value,
              "the K6-2's speed-up %s: %.3f (%s)" % (name, value, row and row.group(1)))
    width = max(len(line) for line in out.splitlines())
    check(width <= 79, "the console table fits 79 columns (%d)" % width)
    check(not re.search(r"^ *% ", out, re.M), "no console line starts with the % of a number above it")
    reasons = out[out.find("set apart, shown in parentheses"):]
    for f, why in apart_reason.items():
        if f in files:
            check(why in reasons, "the console says why %s is set apart" % f)
    check("another picture, bench-x87a-whole: " in reasons, "the console says why one program is set apart")

    with open(os.path.join(work, "m.md"), encoding="utf-8") as f:
        md = f.read()
    check("| M1 | K6-2 450 @ 100 MHz bus, Windows 98 SE (base) |" in md and "| whole x87b/x87a |" in md,
          "the Markdown has the machines and the speed-ups")
    with open(os.path.join(work, "m.html"), encoding="utf-8") as f:
        page = f.read()
    comparable = {r["file"] for r in rows if r["comparable"] == "yes"}
    # A program is charted in core cycles where every comparable result that timed it has
    # them, else in ticks, and then its label says so.
    in_cycles = {p for p in {r["program"] for r in rows}
                 if all(r["cycles_per_iteration"] for r in rows
                        if r["program"] == p and r["comparable"] == "yes")}
    bars = [r for r in rows if r["comparable"] == "yes" and
            r["cycles_per_iteration" if r["program"] in in_cycles else "ticks_per_iteration"]]
    charted = {r["program"] for r in bars}
    # One median, an upright bar 3 pixels wide in a machine's colour, per charted row (the
    # key to the marks draws its sample in grey).
    medians = re.findall(r'<div class="median" style="[^"]*width:3px;height:\d+px;background:(#[0-9a-f]+)"',
                         page)
    medians = [m for m in medians if m != "#555"]
    check(len(medians) == len(bars) and "<script" not in page and "http:" not in page
          and "src=" not in page and "<svg" not in page and "data:" not in page,
          "the HTML: %d medians for %d comparable results and %d programs, self-contained"
          % (len(medians), len(comparable), len(charted)))
    marked = {p for p in charted if "%s (ticks)</div>" % p.replace("bench-", "") in page}
    check(marked == charted - in_cycles,
          "the chart marks the programs it shows in ticks: %s (expected %s)"
          % (sorted(marked), sorted(charted - in_cycles)))
    check(page.count("<table class=\"doc\">") == 6,
          "the HTML has the machine, three figure (cycles, ticks, ns), speed-up and ratio tables")
    # The verdict's rule as verdict() above applies it, in every output's note.
    rule = "Mann-Whitney test of the two results' runs rejects at the 1 % level"
    notes = [" ".join(text.split()) for text in (out, md, page)]
    check(all(rule in text and "wholly beyond the threshold from 1" in text for text in notes),
          "the console, Markdown and HTML say when a ratio's verdict is faster or slower")
    # What each verdict rested on, as the CSV states it: its measure and that measure's
    # threshold, in every output's note; and no measure that decided nothing.
    thresholds = {"core cycles": "0.5 %", "processor time": "2 %", "wall time": "2 %"}
    used = {r["ratio_measure"] for r in rows if r["verdict"] not in ("", "no test")}
    for measure, threshold in thresholds.items():
        said = [measure + ", " + threshold in text.split("Measure and threshold of the verdicts:")[-1]
                for text in notes]
        check(all(s == (measure in used) for s in said),
              "every output's note names %s, %s exactly where a verdict rested on it (%s)"
              % (measure, threshold, sorted(used)))
    return out


def check_compare_agrees_with_merge(a, work):
    """The same two files through both commands: a second run compared (--compare) with the
    first real run's file and saved, then the two files merged. Both tell each program's
    measure, ratio, interval and verdict alike. The run's own samples are exact in memory
    and rounded to nine digits in its file, so the figures agree to that precision."""
    status, _, err = linux(a, SMALL + ["--label", "again", "--compare", "native.json", "--json",
                                       "again.json"], work)
    check(status == 0, "a second run compared with the first exits with 0 (%d) %s"
          % (status, err[-300:] if status else ""))
    if status != 0:
        return
    status, _, err = linux(a, ["merge", "native.json", "again.json", "--csv", "again.csv"], work)
    check(status == 0, "merge of the two runs exits with 0 (%d) %s" % (status, err[-300:]))
    if status != 0:
        return
    compared = {p["program"]: p for p in load(os.path.join(work, "again.json"))["comparison"]["programs"]}
    rows = {r["program"]: r for r in read_csv(os.path.join(work, "again.csv")) if r["label"] == "again"}

    def near(x, y):
        return (x is None and y == "") or (x is not None and y != "" and
                                           abs(float(y) - x) <= 1e-8 * abs(x))
    for program, p in compared.items():
        r = rows.get(program)
        interval = p["ratio_interval"] or [None, None]
        check(r is not None and r["verdict"] == p["verdict"] and r["ratio_measure"] == p["measure"]
              and near(p["ratio_of_medians"], r["ratio_to_base"])
              and near(interval[0], r["interval_low"]) and near(interval[1], r["interval_high"]),
              "%s: --compare and merge agree: %s %s %r (%r) / %s" % (
                  program, p["measure"], p["verdict"], p["ratio_of_medians"], interval,
                  r and [r["ratio_measure"], r["verdict"], r["ratio_to_base"], r["interval_low"],
                         r["interval_high"]]))
    check(len(compared) == 2 and set(rows) == set(compared),
          "both programs compared by both commands")


def check_copies_and_shifts(a, work):
    """A file that holds another's result is merged once, with a line naming both; the note
    that a machine's speed changed is given of two results of one machine (its processor
    identity and label), never of two machines."""
    shutil.copyfile(os.path.join(work, "native.json"), os.path.join(work, "copy.json"))
    status, out, _ = linux(a, ["merge", "native.json", "k6-2.json", "copy.json", "--csv", "c.csv"], work)
    rows = read_csv(os.path.join(work, "c.csv")) if status == 0 else []
    said = " ".join(out.split())
    check(status == 0 and "'copy.json' holds the same result as 'native.json' (same machine, same samples): "
          "merged once." in said and "2 results, 2 comparable" in said
          and {r["file"] for r in rows} == {"native.json", "k6-2.json"},
          "a copy of a result file is merged once, the console naming both files, the CSV without it")
    native = load(os.path.join(work, "native.json"))
    # Every run slower by one factor, beyond the native runs' own spread (a loaded machine
    # spreads them widely), so that every verdict is "slower" by the same ratio.
    keys = ("seconds", "processor_seconds", "tsc_ticks", "cycles")
    factor = 1.25 * max(max(r[k]["samples"]) / min(r[k]["samples"]) for r in native["results"]
                        if r.get("available") for k in keys if (r.get(k) or {}).get("samples"))
    slower = copy.deepcopy(native)
    for r in slower["results"]:
        for key in keys:
            if r.get(key):
                r[key] = scaled(r[key], factor)
        restate(r)
    save(slower, os.path.join(work, "same-machine-slower.json"))
    other = copy.deepcopy(slower)
    cpuid = other["machine"].get("cpuid") or {}
    other["machine"]["cpuid"] = dict(cpuid, model=(cpuid.get("model") or 0) + 1)
    other["machine"]["label"] = "another machine"
    save(other, os.path.join(work, "other-machine-slower.json"))
    for name, same in (("same-machine-slower.json", True), ("other-machine-slower.json", False)):
        status, out, _ = linux(a, ["merge", "native.json", name], work)
        noted = "every program is slower by about the same factor" in " ".join(out.split())
        check(status == 0 and noted == same, "%s: every program slower by one factor; the note that the "
              "machine's speed changed %s" % (name, "given: one machine" if same else "not given: two machines"))
    for name in ("copy.json", "c.csv", "same-machine-slower.json", "other-machine-slower.json"):
        os.remove(os.path.join(work, name))


def check_base_choice(a, work):
    status, out, _ = linux(a, ["merge", "k6-2.json", "native.json", "old.json", "--base",
                               'Linux "native", x86-64', "--csv", "b.csv"], work)
    rows = read_csv(os.path.join(work, "b.csv")) if status == 0 else []
    check(status == 0 and {r["file"] for r in rows if r["base"] == "yes"} == {"native.json"}
          and all(float(r["ratio_to_base"]) > 1.8 and r["verdict"] == "slower" if "x87" in r["program"]
                  else r["ratio_to_base"] == "" for r in rows if r["file"] == "k6-2.json"),
          "--base by label: the native run is the base, the K6-2 slower (above 1.8 times its core "
          "cycles); no ratio for the programs the base did not time")
    status, out, _ = linux(a, ["merge", "k6-2.json", "native.json", "--base", "native.json"], work)
    check(status == 0 and "the base is M2" in out, "--base by file")
    os.remove(os.path.join(work, "b.csv"))


# Hostile text in the fields of a result someone sent: terminal escapes, formula starts,
# markup, bytes that are not UTF-8, only control characters, an overlong field, and text
# in other scripts, alone and between escapes.
# Each with how the console shows it.
HOSTILE = [(b"\x1b[31mred\x1b]0;title\x07\rover", rb"\x1b[31mred\x1b]0;title\x07\x0dover"),
           (b'=HYPERLINK("http://x","x")', b'=HYPERLINK("http://x","x")'),
           (b"@SUM(A1)", b"@SUM(A1)"), (b"-2+3", b"-2+3"),
           (b"<script>alert(1)</script><img src=x onerror=alert(2)>|`c`[l](u)",
            b"<script>alert(1)</script><img src=x onerror=alert(2)>|`c`[l](u)"),
           (b"K6\xff\xc0\xaf-2", rb"K6\xff\xc0\xaf-2"),
           (b"\x01\x02\x1b\x7f\xc2\x9b\n", rb"\x01\x02\x1b\x7f\u009b\x0a"),
           (b"A" * 5000, b"A" * 97 + b"..."),
           # Text in other scripts stays itself (the CSV in UTF-8 too), with its escapes.
           ("=\u53f0\u6240\u306e K6-2, \u041a\u0438\u0435\u0432, Cafe\u0301".encode(),
            "=\u53f0\u6240\u306e K6-2, \u041a\u0438\u0435\u0432, Cafe\u0301".encode()),
           ("\u53f0\x1b[2J\u202e\u6240".encode(), "\u53f0".encode() + rb"\x1b[2J\u202e" + "\u6240".encode())]


def hostile_file(work, name, field):
    """The crafted K6-2 file with `field` (raw bytes, kept as they are) as its label,
    processor and system name."""
    with open(os.path.join(work, "k6-2.json"), "rb") as f:
        data = f.read()
    doc = json.loads(data)
    marker = "@@HOSTILE@@"
    doc["machine"].update(label=marker, processor=marker, os=marker)
    text = json.dumps(doc, indent=1).encode()
    # JSON escapes for what JSON must escape, the other bytes as they are.
    escaped = b"".join(b'\\"' if c == 0x22 else b"\\\\" if c == 0x5C else
                       b"\\u%04x" % c if c < 0x20 else bytes([c]) for c in field)
    with open(os.path.join(work, name), "wb") as f:
        f.write(text.replace(b'"' + marker.encode() + b'"', b'"' + escaped + b'"'))


def plain_text_broken(data):
    """Why `data` is not plain text (valid UTF-8, no control character but LF), or ""."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return "invalid UTF-8: %s" % e
    bad = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F or
           c in "\u2028\u2029\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"]
    return "control characters %r" % bad[:5] if bad else ""


def csv_broken(data):
    """Why `data` breaks the CSV rule (UTF-8 without control characters, CR LF, no formula
    cell), or ""."""
    broken = plain_text_broken(data.replace(b"\r\n", b"\n"))
    if broken:
        return broken
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        return "a line end other than CR LF"
    for row in csv.reader(io.StringIO(data.decode("utf-8"), newline="")):
        for cell in row:
            if cell[:1] in ("=", "+", "-", "@", "\t", "\r"):
                try:
                    float(cell)
                except ValueError:
                    return "a formula cell %r" % cell[:40]
    return ""


def output_broken(name, data):
    if name.endswith(".csv"):
        return csv_broken(data)
    broken = plain_text_broken(data)
    if broken:
        return broken
    if name.endswith(".md") and b"<" in data:
        return "a '<' in Markdown"
    if name.endswith(".html") and re.search(rb"<(script|img src=x)", data):
        return "markup from the file in HTML"
    if len(re.findall(rb"A{101}", data)):
        return "a field past its bound of 100 characters"
    return ""


def raw_run(command, cwd, seconds=300):
    p = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=seconds)
    return p.returncode, p.stdout


def check_hostile(a, work):
    """Each hostile field through every output of merge and of --compare, in the Linux suite
    and (with --exe) the Windows suite, whose outputs must be the Linux suite's bytes."""
    outputs = ["--csv", "h.csv", "--markdown", "h.md", "--html", "h.html"]
    wine = ["bash", a.wine_run, a.prefix, "300", a.exe] if a.exe else None
    for i, (field, shown) in enumerate(HOSTILE):
        hostile_file(work, "hostile.json", field)
        what = "hostile field %d (%r)" % (i, field[:30])
        # Merged with a good result; then as the base of a small run's --compare (the first
        # field only for the Windows suite: a run under Wine takes its time).
        commands = [("merge", ["merge", "hostile.json", "native.json"] + outputs)]
        commands.append(("--compare", SMALL + ["--compare", "hostile.json"] + outputs))
        for command, args in commands:
            status, out = raw_run([a.suite] + args, work)
            check(status == 0, "%s: %s exits with 0 (%d)" % (what, command, status))
            linux_files = {}
            for name in ("console", "h.csv", "h.md", "h.html"):
                data = out if name == "console" else open(os.path.join(work, name), "rb").read()
                linux_files[name] = data
                broken = output_broken(name, data)
                check(not broken, "%s: %s %s keeps its rule %s" % (what, command, name, broken))
            # The console breaks a field wider than its line where the line ends.
            check(shown in out or shown in re.sub(rb"\r?\n *", b"", out),
                  "%s: the %s console shows it as %r" % (what, command, shown[:30]))
            if not wine or (command == "--compare" and i > 0):
                continue
            status, out = raw_run(wine + args, work, 330)
            check(status == 0, "%s: Windows %s exits with 0 (%d)" % (what, command, status))
            for name in ("console", "h.csv", "h.md", "h.html"):
                data = out.replace(b"\r\n", b"\n") if name == "console" else \
                    open(os.path.join(work, name), "rb").read()
                broken = output_broken(name, data)
                check(not broken, "%s: Windows %s %s keeps its rule %s" % (what, command, name, broken))
                if command == "merge":
                    same = re.sub(rb"bench-suite [^ <]+ merge", b"", data) == \
                        re.sub(rb"bench-suite [^ <]+ merge", b"", linux_files[name])
                    check(same, "%s: Windows merge %s is the Linux one's bytes" % (what, name))
    os.remove(os.path.join(work, "hostile.json"))


def check_bad_input(a, work, emulated):
    with open(os.path.join(work, "not-json.json"), "w") as f:
        f.write('{"machine": {"processor": "K6"}, "results": [')
    with open(os.path.join(work, "not-result.json"), "w") as f:
        f.write('{"name": "a spreadsheet"}')
    os.makedirs(os.path.join(work, "a-folder"), exist_ok=True)
    huge = load(os.path.join(work, "native.json"))
    huge["results"][1]["iterations"] = 1e300
    save(huge, os.path.join(work, "huge-count.json"))
    apart = [emulated] if emulated else ["portable-crafted.json"]
    if not emulated:
        doc = load(os.path.join(work, "native.json"))
        doc["suite"]["kernels"] = "portable"
        save(doc, os.path.join(work, "portable-crafted.json"))
    out = ["--csv", "x.csv", "--html", "x.html", "--markdown", "x.md"]
    cases = [
        (["missing.json", "native.json"], "cannot read 'missing.json'"),
        (["native.json", "a-folder"], "cannot read 'a-folder'"),
        (["native.json", "not-json.json"], "'not-json.json' is not JSON"),
        (["not-result.json", "native.json"], "'not-result.json' is not a bench-suite result"),
        (["native.json", "huge-count.json"],
         "'huge-count.json' is not a bench-suite result: \"iterations\" of bench-x87b-whole is "
         "not a positive number below 2^53"),
        (["native.json"], "needs two or more result files, 1 given"),
        (["native.json"] + apart, "1 comparable result, two are needed"),
        (["native.json", "k6-2.json", "--base", "nobody"], "no result has the file name or label 'nobody'"),
        (["twin-a.json", "twin-b.json", "--base", "Twin"], "the label 'Twin' names 2 results"),
        (["native.json", "k6-2.json"] + apart + ["--base", apart[0]], "cannot be the base"),
        (["native.json", "k6-2.json", "--json", "j.json"], "unknown option '--json'"),
        (["native.json", "k6-2.json", "--csv", "no-folder/x.csv"], "--csv: folder 'no-folder' does not exist"),
        (["native.json", "k6-2.json", "--csv", "native.json"], "--csv names the result file 'native.json'"),
    ]
    for args, message in cases:
        before = sorted(os.listdir(work))
        extra = out if "--csv" not in args else []
        status, stdout, err = linux(a, ["merge"] + args + extra, work)
        # The console wraps at 79 columns: the message is looked for with the lines joined.
        said = re.sub(r"\n +", " ", err)
        check(status == 2 and message in said and stdout == "" and sorted(os.listdir(work)) == before,
              "merge %s: exit 2, %r, nothing written (got %d: %s)" % (" ".join(args), message, status, err.strip()))
    if not emulated:
        os.remove(os.path.join(work, "portable-crafted.json"))


def check_eight_machines(a, work):
    native = load(os.path.join(work, "native.json"))
    names = []
    for i in range(8):
        doc = copy.deepcopy(native)
        doc["machine"]["label"] = "Machine number %d with a long label to be sure" % (i + 1)
        for r in doc["results"]:
            for key in ("seconds", "tsc_ticks"):
                r[key] = scaled(r.get(key), 1000.0)  # four-digit figures
            restate(r)
        names.append("eight-%d.json" % i)
        save(doc, os.path.join(work, names[-1]))
    status, out, err = linux(a, ["merge"] + names, work)
    width = max(len(line) for line in out.splitlines()) if out else 0
    check(status == 0 and width <= 79, "eight machines: the console fits 79 columns (%d)" % width)
    for n in names:
        os.remove(os.path.join(work, n))


def check_windows_merge(a, work, files):
    """The Windows suite's merge writes the very bytes the Linux suite's does."""
    status, out, err = windows(a, ["merge"] + files + ["--csv", "w.csv", "--markdown", "w.md",
                                                        "--html", "w.html"], work)
    check(status == 0, "the Windows suite's merge exits with 0 (%d) %s" % (status, err))
    # The Linux suite's merge of the same files.
    status, _, err = linux(a, ["merge"] + files + ["--csv", "l.csv", "--markdown", "l.md", "--html", "l.html"],
                           work)
    check(status == 0, "the Linux suite's merge of the same files exits with 0 (%d) %s" % (status, err))
    # Each names its own build's version, the same when both are built from one checkout.
    def unversioned(data):
        return re.sub(rb"bench-suite [^ <]+ merge", b"bench-suite merge", data)
    for ours, theirs in (("l.csv", "w.csv"), ("l.md", "w.md"), ("l.html", "w.html")):
        with open(os.path.join(work, ours), "rb") as f1, open(os.path.join(work, theirs), "rb") as f2:
            check(unversioned(f1.read()) == unversioned(f2.read()),
                  "Windows %s is byte for byte the Linux %s (but for the version)" % (theirs, ours))
    linux_out = linux(a, ["merge"] + files, work)[1]
    check(unversioned(out.replace("\r\n", "\n").encode()) == unversioned(linux_out.encode()),
          "Windows console table is the Linux one (CR LF, but for the version)")
    status, out, err = windows(a, ["merge", "native.json", "missing.json"], work)
    check(status == 2 and "missing.json" in err and out == "", "Windows merge of a missing file: exit 2")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--suite", required=True)
    p.add_argument("--portable")
    p.add_argument("--exe")
    p.add_argument("--wine-run")
    p.add_argument("--prefix")
    p.add_argument("--qemu")
    p.add_argument("--work", required=True)
    p.add_argument("--require-all", action="store_true")
    a = p.parse_args()
    for name in ("suite", "portable", "exe", "wine_run", "prefix", "work"):
        if getattr(a, name):
            setattr(a, name, os.path.abspath(getattr(a, name)))
    if a.require_all:
        missing = [n for n in ("suite", "portable", "exe", "qemu")
                   if not getattr(a, n) or not os.path.exists(getattr(a, n))]
        if missing:
            print("not found: %s (build the native and portable presets first)" % ", ".join(missing))
            return 77
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    real = make_real_files(a, a.work)
    check_schema(a.work, [f for f, _ in real])
    if failures:
        return 1
    crafted = craft_files(a.work)
    files = [crafted[0]] + [f for f, _ in real] + crafted[1:]
    # Up to six results are set side by side, which check_merge reads in detail; more are a
    # collection by processor model (check-collection.py reads one in detail): here all of
    # them merge, within the console's width, with a CSV line for each result's programs.
    side_by_side = files if len(files) <= 6 else [
        f for f in files if f in ("k6-2.json", "native.json", "old.json", "wrong-count.json",
                                  "twin-a.json", "twin-b.json")]
    if side_by_side != files:
        check_collection_of_all(a, a.work, files)
    check_merge(a, a.work, side_by_side)
    check_compare_agrees_with_merge(a, a.work)
    check_base_choice(a, a.work)
    check_copies_and_shifts(a, a.work)
    check_bad_input(a, a.work, "emulated.json" if a.qemu else None)
    check_eight_machines(a, a.work)
    check_hostile(a, a.work)
    if a.exe:
        check_windows_merge(a, a.work, files)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
