#!/usr/bin/env python3
"""bench-suite's version: --version prints "bench-suite VERSION", VERSION is the one in the
build's bench_version.h and, in a git checkout, carries the commit checked out; a short run
records it in the table, the JSON (suite_version), the Markdown and the HTML report.
Usage: check-version.py --suite PROGRAM --header bench_version.h --source DIR --work DIR
"""
import argparse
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


def main():
    ap = argparse.ArgumentParser()
    for name in ("--suite", "--header", "--source", "--work"):
        ap.add_argument(name, required=True)
    a = ap.parse_args()
    with open(a.header) as f:
        m = re.search(r'^#define BENCH_VERSION "([^"]*)"$', f.read(), re.M)
    if not m:
        sys.exit("no BENCH_VERSION in %s" % a.header)
    version = m.group(1)

    p = subprocess.run([a.suite, "--version"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=60)
    check(p.returncode == 0 and p.stdout == "bench-suite %s\n" % version and not p.stderr,
          "--version: exit code %d, '%s'" % (p.returncode, p.stdout.strip()))

    git = shutil.which("git")
    if git and os.path.exists(os.path.join(a.source, ".git")):
        head = subprocess.run([git, "rev-parse", "HEAD"], cwd=a.source, stdout=subprocess.PIPE,
                              text=True).stdout.strip()
        m = re.fullmatch(r"\d+\.\d+\.\d+\+g([0-9a-f]{7,})", version)
        check(m is not None and head.startswith(m.group(1)),
              "the version %s names the commit checked out, %s%s"
              % (version, head[:12], "" if m and head.startswith(m.group(1)) else
                 " (the build is older than the commit: build again)"))
    else:
        check(re.fullmatch(r"\d+\.\d+\.\d+", version) is not None,
              "not a checkout: the plain project version, %s" % version)

    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    out = {ext: os.path.join(a.work, "result." + ext) for ext in ("json", "md", "html")}
    p = subprocess.run([a.suite, "--kernels", "x87a", "--regions", "whole", "--runs", "1",
                        "--warmup", "0", "--json", out["json"], "--markdown", out["md"],
                        "--html", out["html"]],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    check(p.returncode == 0, "short run: exit code %d" % p.returncode)
    title = "bench-suite %s: " % version
    check(p.stdout.startswith(title), "the table's first line: %s" % p.stdout.split("\n")[0])
    with open(out["json"]) as f:
        doc = json.load(f)
    check(doc.get("suite_version") == version, "JSON suite_version: %s" % doc.get("suite_version"))
    with open(out["md"]) as f:
        first = f.readline()
    check(first.startswith(title), "Markdown's first line: %s" % first.strip())
    with open(out["html"]) as f:
        html = f.read()
    check(title in html, "the HTML report names the version")
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
