#!/usr/bin/env python3
"""Runs a 32-bit Linux bench-suite (the i686 build's or the statically linked one) on this
machine or under QEMU's user-mode emulator (qemu-i386) with a processor model, and checks
what it writes against the outputs pinned for every system (tests/suite/pinned_outputs.h).

native:   every program on the regions given, once, with references: exit code 0; the x87
          programs' iteration counts and PNG bytes as pinned, their pictures matching; the
          3DNow! programs listed as unavailable with the reason where this processor has no
          3DNow!.
3dnow:    (--cpu MODEL, a model with 3DNow!) both 3DNow! kernels on the regions given,
          without references (the binary32 models would take most of the emulated time;
          the pinned bytes are what they draw): 3DNow! found by the program's probe, the run
          labelled emulated, exit code 0, the kernels' iteration counts and the PNG files of
          their pictures and of their pixel differences equal to the pins.
refused:  (--cpu MODEL, a model without 3DNow!) each 3DNow! kernel alone: nothing selected can
          run, so the run is refused before any work (exit code 2), each program named with
          its reason (no 3DNow!), and nothing written.
x87:      (--cpu MODEL) the x87 kernels (--x87-kernels) on the regions given, without
          references: the iteration counts and PNG bytes as pinned.
Usage: check-suite-run.py MODE --suite PROGRAM --pinned pinned_outputs.h --work DIR
                          [--cpu MODEL] [--qemu qemu-i386] [--regions whole,detail]
"""
import argparse
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import time

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


# The pinned outputs' reader and the PNG files' hash, shared with the Windows suite's check.
_spec = importlib.util.spec_from_file_location(
    "check_suite", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows",
                                "check-suite.py"))
_windows_check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_windows_check)
read_pinned, fnv1a = _windows_check.read_pinned, _windows_check.fnv1a
unwrapped, PROBE_WORDS = _windows_check.unwrapped, _windows_check.PROBE_WORDS


def run_and_check(a, counts, hashes, regions, kernels):
    """Runs the suite on the selection of kernels (None: all) and checks its outputs."""
    command = [os.path.abspath(a.suite), "--runs", "1", "--warmup", "0", "--regions", a.regions]
    if a.mode != "native":
        if not a.cpu:
            sys.exit("--cpu is needed for %s" % a.mode)
        if shutil.which(a.qemu) is None:
            print("skipped: %s not found; scripts/install-deps.sh emulator installs qemu-user" % a.qemu)
            return 77
        command = [a.qemu, "-cpu", a.cpu] + command + ["--no-reference"]
    if kernels:
        command += ["--kernels", kernels]
    work = os.path.join(a.work, "-".join([a.mode] + ([a.cpu.split(",")[0]] if a.cpu else [])
                                         + ([kernels.replace(",", "-")] if kernels else [])))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    result, images = os.path.join(work, "r.json"), os.path.join(work, "img")
    started = time.time()
    p = subprocess.run(command + ["--json", result, "--images", images], cwd=work,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    print("note: %s took %.0f s" % (" ".join(command[:3] if a.cpu else command[:1]),
                                    time.time() - started))
    if a.mode == "refused":
        # A 3DNow! kernel alone on a processor without 3DNow!: refused before any work, with
        # the reason for each of its programs, and nothing written.
        said = unwrapped(p.stderr)
        check(p.returncode == 2 and "nothing selected can run here:" in said
              and all(re.search(r"bench-%s-%s: processor has no 3DNow!" % (kernels, region), said)
                      for region in regions)
              and not os.path.exists(result) and not os.path.isdir(images),
              "refused before any work (exit code %d): %s" % (p.returncode, said.strip()[-200:]))
        return 0
    check(p.returncode == 0, "exit code 0 (got %d)" % p.returncode)
    if p.returncode != 0 or not os.path.exists(result):
        print(p.stderr)
        return 1
    print(p.stdout)
    with open(result, encoding="ascii") as f:
        doc = json.load(f)
    machine = doc["machine"]
    print("note: the program saw the processor '%s' (%s), system '%s'"
          % (machine["processor"], machine["vendor"], machine["os"]))
    if a.cpu:
        check(machine["emulated"], "labelled emulated: %s" % machine["emulation_evidence"])
    results = {r["program"]: r for r in doc["results"]}
    names = [n for n in counts if n.rsplit("-", 1)[1] in regions]
    if kernels:
        names = [n for n in names if n[len("bench-"):].rsplit("-", 1)[0] in kernels.split(",")]
    check(sorted(results) == sorted(names), "results for %s" % ", ".join(sorted(results)))

    expect_3dnow = a.mode == "3dnow" or (a.mode == "native" and machine["has_3dnow"])
    if a.mode == "3dnow":
        check(machine["has_3dnow"] and machine["probe"] == PROBE_WORDS,
              "3DNow! found by the program's probe")
    if a.mode == "refused":
        check(not machine["has_3dnow"], "the probe finds no 3DNow! on the model")
    expected_files = set()
    for program in sorted(names):
        r = results.get(program, {})
        runs = "3dnow" not in program or expect_3dnow
        if runs:
            print("note: %s: %s iterations" % (program, r.get("iterations")))
            picture = r.get("picture_matches_reference", False)
            check(r.get("available") and r.get("iterations") == counts[program]
                  and picture is (None if a.cpu else True),
                  "%s: available, %d iterations as pinned (got %s), picture %s"
                  % (program, counts[program], r.get("iterations"),
                     "left to the PNG check" if a.cpu else "matches its reference"))
            expected_files.add(program[len("bench-"):] + ".png")
        else:
            reason = r.get("reason") or ""
            # The table marks the program; the reason is given once, for every program it
            # concerns, on the line after the table.
            check(not r.get("available", True) and "3DNow!" in reason and r.get("iterations") is None
                  and re.search(r"^%s +unavailable" % re.escape(program), p.stdout, re.M) is not None
                  and unwrapped(p.stdout).count(reason) == 1,
                  "%s: listed as unavailable, reason '%s' given once" % (program, reason))
    # The pixel differences of a pair, where both of its kernels drew (or, with references,
    # their models did).
    for region in regions:
        for pair in ("x87", "3dnow"):
            drawn = [n for n in names if n.startswith("bench-" + pair) and n.endswith(region)]
            if len(drawn) == 2 and (pair == "x87" or expect_3dnow or not a.cpu):
                expected_files.add("%s-diff-%s.png" % (pair, region))
    written = sorted(os.listdir(images)) if os.path.isdir(images) else []
    check(written == sorted(expected_files), "PNG files written: %s (expected %s)"
          % (", ".join(written) or "none", ", ".join(sorted(expected_files)) or "none"))
    for name in written:
        if name in hashes:
            h = fnv1a(os.path.join(images, name))
            check(h == hashes[name], "%s: the bytes pinned for every system (FNV-1a %016x)" % (name, h))
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["native", "3dnow", "refused", "x87"])
    ap.add_argument("--suite", required=True)
    ap.add_argument("--pinned", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--cpu", help="QEMU's processor model (-cpu)")
    ap.add_argument("--qemu", default="qemu-i386")
    ap.add_argument("--regions", default="whole,detail")
    ap.add_argument("--x87-kernels", default="x87a,x87b", help="the x87 kernels of mode x87")
    a = ap.parse_args()
    counts, hashes = read_pinned(a.pinned)
    regions = a.regions.split(",")

    # Refused: each kernel on its own, so that the suite draws no binary32 model for the
    # pair's pixel differences (under the emulator that takes many minutes).
    kernels = {"3dnow": ["3dnow-scalar,3dnow-packed"], "refused": ["3dnow-scalar", "3dnow-packed"],
               "x87": [a.x87_kernels]}.get(a.mode, [None])
    for selection in kernels:
        if run_and_check(a, counts, hashes, regions, selection) == 77:
            return 77
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
