#!/usr/bin/env python3
"""bench-suite merge on fixed saved results, in every format, against the files under
golden/: the fuzz corpus's results (old and new files, Linux and Windows, an emulated
run), two runs of one processor whose wall and processor times disagree, two runs of
one processor at two clocks, both with core cycles, and twelve results made by
collection.py, more than the console sets side by side. The suite's
version, which changes with every commit, is masked as @VERSION@; nothing else is. And
the result files of the unit tests' fixed run against the result format's schema.

After a deliberate change of an output, --update rewrites the files and the diff shows
what changed."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus", "result_file")
INPUTS = os.path.join(GOLDEN, "inputs")

# name, folder the files are read from (the outputs name the files as given), arguments.
CASES = [
    ("merge-corpus", CORPUS,
     ["linux.json", "windows.json", "old-no-samples-no-ticks.json", "windows-compared.json",
      "emulated.json"]),
    ("merge-corpus-base", CORPUS,
     ["linux.json", "windows.json", "old-no-samples-no-ticks.json", "--base", "windows.json"]),
    ("merge-k6", INPUTS, ["k6-before.json", "k6-after.json"]),
    # A run stopped by Ctrl-C after 7 of 10 rounds: every output of merge says so.
    ("merge-interrupted", INPUTS, ["k6-before.json", "k6-stopped.json"]),
    # Core cycles on both sides: the same K6-2 at 450 and at 300 MHz, whose ns per iteration
    # differ by half while its cycles do not; the verdicts rest on cycles at 0.5 %.
    ("merge-cycles", INPUTS, ["k6-after.json", "k6-300mhz.json"]),
    # More results than the console sets side by side: twelve made from k6-after.json by
    # collection.py (twelve processor models, every fourth without core cycles, the last a
    # copy of the first), ranked by processor model, the third file the base.
    ("merge-collection", "collection",
     ["r%05d.json" % (i + 1) for i in range(12)] + ["--base", "r00003.json"]),
]
FORMATS = [("md", "--markdown"), ("html", "--html"), ("csv", "--csv")]
# The result files the writer produced for the unit tests' fixed run (golden_test.cpp): the
# result format's schema must hold for them.
SCHEMA = os.path.join(HERE, "..", "..", "suite", "results", "result.schema.json")
WRITTEN = ["run.json", "compare.json", "interrupted.json"]


def schema_failures():
    import jsonschema
    with open(SCHEMA, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    failures = []
    for name in WRITTEN:
        with open(os.path.join(GOLDEN, name), encoding="utf-8") as f:
            for e in validator.iter_errors(json.load(f)):
                failures.append("%s does not follow the result schema at %s: %s"
                                % (name, list(e.absolute_path), e.message[:200]))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", required=True)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    suite = os.path.abspath(args.suite)
    version = subprocess.run([suite, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="bench-golden-") as work:
        for name, folder, files in CASES:
            if folder == "collection":
                folder = os.path.join(work, "collection")
                os.makedirs(folder)
                sys.path.insert(0, HERE)
                import collection
                collection.make_collection(os.path.join(INPUTS, "k6-after.json"), folder, 12, seed=5,
                                           without_cycles_every=4, duplicates=1)
            outputs = [(ext, option, os.path.join(work, name + "." + ext))
                       for ext, option in FORMATS]
            command = [suite, "merge"] + files
            for _, option, path in outputs:
                command += [option, path]
            run = subprocess.run(command, cwd=folder, capture_output=True)
            if run.returncode != 0:
                failures.append("%s: exit code %d: %s" % (name, run.returncode,
                                                        run.stderr.decode(errors="replace")))
                continue
            produced = [("txt", run.stdout)]
            for ext, _, path in outputs:
                with open(path, "rb") as f:
                    produced.append((ext, f.read()))
            for ext, data in produced:
                data = data.replace(version.encode(), b"@VERSION@")
                golden = os.path.join(GOLDEN, name + "." + ext)
                if args.update:
                    with open(golden, "wb") as f:
                        f.write(data)
                    continue
                if not os.path.exists(golden):
                    failures.append("%s is missing (--update writes it)" % golden)
                    continue
                with open(golden, "rb") as f:
                    expected = f.read()
                if data != expected:
                    failures.append("%s.%s differs from the golden file" % (name, ext))
                    mine = os.path.join(work, "differs-" + name + "." + ext)
                    with open(mine, "wb") as f:
                        f.write(data)
                    diff = subprocess.run(["diff", "-u", golden, mine], capture_output=True,
                                          text=True, errors="replace")
                    print(diff.stdout[:4000])
    if not args.update:
        failures += schema_failures()
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("%d merges, %d outputs each: byte for byte as the golden files; %s follow the "
              "result schema" % (len(CASES), len(FORMATS) + 1, " and ".join(WRITTEN)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
