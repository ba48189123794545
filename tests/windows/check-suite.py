#!/usr/bin/env python3
"""Runs bench-suite.exe under Wine (wine-run.sh) and checks what it writes.

full run:  every program on both regions, once, with --json, --markdown and --images into
           files and a folder that already hold older files: exit code 0; the iteration
           counts and the PNG files' bytes are those pinned for every system in
           tests/suite/pinned_outputs.h (the Linux suite's tests check the same table); the
           programs the processor cannot execute are listed as unavailable with the reason;
           the older files are replaced whole and no temporary file is left; the console
           text is plain ASCII with CR LF line ends; every run's seconds, ticks per
           iteration that agree with ns per iteration at the counter's rate, the system's
           name; the HTML report embeds the very PNG files written.
compare:   a second run compared with the first run's JSON: the comparison block names the
           program, its verdict and the programs only in the base.
devices:   --json NUL discards the result (nul.md in a folder, in any case, too): exit
           code 0 and no file made; a regular --markdown target beside them is replaced whole;
           --json - puts the JSON on standard output, byte for byte, and the table on
           standard error.
--help:    exit code 0, every option of the parser's tables listed, nothing written.
bad input: exit code 2, the reason on standard error, nothing on standard output, nothing
           written.
Ctrl-C:    Wine turns SIGINT into the console's Ctrl-C event for the program's handler. The
           first, sent once the third round of five is under way: the render under way
           finishes, its console handler says so at once on a line of its own, exit code
           4, and the round the program says it stopped in (the third
           or a later one: Wine takes up to a second to pass the event on under load) is
           the one the outputs agree on: the JSON holds the rounds before it and is marked
           interrupted, and so is the Markdown. A second one 0.3 s after the first, in a
           detail render (about 2 s): the run ends at once with the Ctrl-C status
           (0xC000013A, of which Wine passes on the low byte) and nothing is written.
status:    standard error on a pseudo-terminal, which Wine's console then serves: the
           status line rewritten in place with a carriage return; on a pipe, plain lines.
labels:    a label in kanji and Cyrillic from the command line (code page 932) in the
           JSON, the CSV and the table in UTF-8; merge of a label with an emoji: UTF-8 on a
           pipe, the console's code page on a console, '??' for the emoji.
emulated:  (--emulated MODEL) the program's process on an emulated processor with 3DNow!
           (emulated-run.sh): both 3DNow! kernels on the whole region, without references
           (the binary32 models would take most of the emulated time, and the pinned bytes
           are what they draw): 3DNow! found by the program's probe, the run labelled
           emulated, exit code 0, the iteration counts the kernels' own runs counted and
           the PNG files of the kernels' pictures and of their pixel differences equal to
           the pins.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

failures = []

# How the result file names the programs' own 3DNow! probe.
PROBE_WORDS = "the programs' 3DNow! probe"


def unwrapped(text):
    """The console's text with its wrapped lines joined again (a line break and the indent
    after it become one space): the console wraps at 79 columns."""
    return re.sub(r"\r?\n +", " ", text)


def read_options(source):
    """Every option of a run, from the tables the suite's parser uses (suite/cli/options.cpp:
    kFlags and kValued; suite/engine/run_options.h: the output files of Options). The native unit test
    checks that the parser accepts exactly these names and that its help lists them."""
    names = []
    for path, pattern in (("cli/options.cpp", r"kFlags\[\] = \{(.*?)\};"),
                          ("cli/options.cpp", r"kValued\[\] = \{(.*?)\};"),
                          ("engine/run_options.h", r"outputs = OutputList\(\{(.*?)\}\);")):
        with open(os.path.join(source, path), encoding="utf-8") as f:
            table = re.search(pattern, f.read(), re.S)
        found = re.findall(r'"(--[a-z-]+)"', table.group(1)) if table else []
        if not found:
            sys.exit("could not read the option table %s from %s" % (pattern, path))
        names += found
    return names


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def read_pinned(path):
    """The entries {"name", value} of the pinned outputs header: counts and PNG hashes."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    counts, hashes = {}, {}
    for name, value in re.findall(r'^\s*\{"([^"]+)", (0x[0-9a-f]+|\d+)(?:ull)?\},', text, re.M):
        if name.endswith(".png"):
            hashes[name] = int(value, 16)
        else:
            counts[name] = int(value)
    if len(counts) != 8 or len(hashes) != 12:
        sys.exit("could not read the pinned outputs from %s" % path)
    return counts, hashes


def fnv1a(path):
    h = 0xcbf29ce484222325
    with open(path, "rb") as f:
        for b in f.read():
            h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def windows_path(path):
    """The path as a Windows program spells it: drive Z: is the root of the file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_suite(a, args, cwd, seconds=60):
    command = ["bash", a.wine_run, a.prefix, str(seconds), a.program] + args
    if a.emulated:
        command = ["bash", a.emulated_run, a.emulated, a.prefix, str(seconds), a.program] + args
    p = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # The shell of wine-run.sh (or emulated-run.sh) may warn about the prefix's locale; that
    # is not the program's.
    err = re.sub(rb"^.*(?:wine|emulated)-run\.sh: line \d+: warning: setlocale.*\n", b"",
                 p.stderr, flags=re.M)
    return p.returncode, p.stdout, err


def run_on_terminal(a, args, cwd, seconds, stream):
    """Runs the Windows suite with `stream` ("stdout" or "stderr") on a pseudo-terminal, the
    other one discarded; returns its exit code and everything the terminal received."""
    import pty  # POSIX only: the checks run on Linux, under Wine
    master, slave = pty.openpty()
    streams = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    streams[stream] = slave
    p = subprocess.Popen(["bash", a.wine_run, a.prefix, str(seconds), a.program] + args, cwd=cwd,
                         **streams)
    os.close(slave)
    terminal = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO once every writer has closed the terminal
            break
        if not chunk:
            break
        terminal += chunk
    os.close(master)
    return p.wait(), terminal


def is_ascii(data):
    return all(b < 0x80 for b in data)


def console_text(data, what):
    """Checks the line ends and the characters of console text; returns it with LF ends."""
    check(is_ascii(data), "%s is plain ASCII" % what)
    text = data.decode("ascii", errors="replace")
    check(text.count("\n") == text.count("\r\n"), "%s ends its lines with CR LF" % what)
    return text.replace("\r\n", "\n")


def full_run(a, counts, hashes):
    work = os.path.join(a.work, "full")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "img"))
    result, table, images, html = (os.path.join(work, n)
                                   for n in ("r.json", "t.md", "img", "r.html"))
    # Older and longer files in place: each must be replaced as a whole.
    with open(result, "w") as f:
        f.write("x" * 100000)
    with open(os.path.join(images, "x87a-whole.png"), "wb") as f:
        f.write(b"\0" * 300000)
    # One path in Windows' own spelling, the others as Wine also accepts them.
    status, out, err = run_suite(a, ["--runs", "1", "--warmup", "0", "--json",
                                     windows_path(result), "--markdown", table, "--images",
                                     images, "--html", html], work, 600)
    out_text = console_text(out, "the table on standard output")
    console_text(err, "the progress on standard error")
    check(status == 0, "full run exits with 0 (got %d)" % status)
    if status != 0:
        print(err.decode("ascii", errors="replace"))
        return
    with open(result, encoding="ascii") as f:
        doc = json.load(f)
    check(doc["settings"]["clock"] == "QueryPerformanceCounter", "timed with QueryPerformanceCounter")
    check(doc["settings"]["runs"] == 1 and doc["settings"]["warmup"] == 0, "1 run, no warm-up")
    check(doc["machine"]["build"] == "assembly" and doc["machine"]["processor"] != "",
          "assembly kernels on the processor '%s'" % doc["machine"]["processor"])
    has_3dnow = doc["machine"]["has_3dnow"]
    results = {r["program"]: r for r in doc["results"]}
    check(sorted(results) == sorted(counts), "one result for each of the eight programs")
    expected_files = {n for n in hashes if "-diff-" in n}
    for program, pinned in sorted(counts.items()):
        r = results.get(program)
        if r is None:
            continue
        should_run = has_3dnow or "3dnow" not in program
        if should_run:
            check(r["available"] and r["iterations"] == pinned and r["picture_matches_reference"],
                  "%s: available, %s iterations as pinned, picture matches (got %s, %s)"
                  % (program, pinned, r["iterations"], r["picture_matches_reference"]))
            expected_files.add(program[len("bench-"):] + ".png")
        else:
            reason = r.get("reason") or ""
            # The table marks the program; the reason is given once, for every program it
            # concerns, on the line after the table.
            check(not r["available"] and "3DNow!" in reason and r["iterations"] is None
                  and re.search(r"^%s +unavailable" % re.escape(program), out_text, re.M) is not None
                  and unwrapped(out_text).count(reason) == 1,
                  "%s: listed as unavailable, reason '%s' given once" % (program, reason))
    names = sorted(os.listdir(images))
    check(names == sorted(expected_files), "PNG files written: %s" % ", ".join(names))
    for name in names:
        if name in hashes:
            h = fnv1a(os.path.join(images, name))
            check(h == hashes[name], "%s: the bytes pinned for every system (FNV-1a %016x)" % (name, h))
    with open(table, encoding="ascii") as f:
        markdown = f.read()
    check("| bench-x87a-detail | " in markdown and "| bench-3dnow-packed-whole | " in markdown,
          "the table as Markdown")
    machine = doc["machine"]
    check(machine["os"].startswith("Windows") and machine["compiler"].startswith("GCC"),
          "system '%s', compiler '%s'" % (machine["os"], machine["compiler"]))
    tsc_hz = machine["tsc_hz"] or 0
    check(50e6 < tsc_hz < 10e9, "time-stamp counter rate %.0f Hz" % tsc_hz)
    # The core clock from the chain of dependent adds, timed with the Windows suite's own
    # clock (QueryPerformanceCounter); no processor time there, so cycles come from wall time.
    clock = machine.get("core_clock") or {}
    core_hz = clock.get("hz") or 0
    check(50e6 < core_hz < 10e9 and clock.get("rounds") == 1,
          "core clock %.0f Hz from the chain, over %s round" % (core_hz, clock.get("rounds")))
    for program, r in sorted(results.items()):
        if not r["available"]:
            check(r["tsc_ticks_per_iteration"] is None, "%s: no ticks when not timed" % program)
            check(r["cycles_per_iteration"] is None, "%s: no cycles when not timed" % program)
            continue
        # The run's wall time at the clock read around it: that run's own clock, which
        # moves with the machine's load (this one's core from 3.3 to 3.6 GHz), so it is held
        # to the same band around the round's median as on Linux; per iteration, exactly.
        samples = (r.get("cycles") or {}).get("samples") or []
        seconds = r["seconds"]["samples"]
        check(len(samples) == 1 and len(seconds) == 1, "%s: one run's cycles" % program)
        hz = samples[0] / seconds[0] if samples and seconds and seconds[0] > 0 else 0
        check(0.8 * core_hz < hz < 1.25 * core_hz,
              "%s: its run's clock %.1f MHz (the round's %.1f MHz)" % (program, hz / 1e6, core_hz / 1e6))
        cycles = r["cycles_per_iteration"] or 0
        expected = samples[0] / r["iterations"] if samples else 0
        check(abs(cycles - expected) <= 1e-6 * expected,
              "%s: %.3f cycles per iteration (%.3f: its cycles over %d iterations)"
              % (program, cycles, expected, r["iterations"]))
        # The file holds a sample exactly and the median, minimum and maximum to nine
        # significant digits.
        s = r["seconds"]
        ticks = r["tsc_ticks_per_iteration"] or 0
        expected = r["ns_per_iteration"] * tsc_hz / 1e9
        check(len(s["samples"]) == 1 and float("%.9g" % s["samples"][0]) == s["median"]
              and s["min"] == s["max"] == s["median"]
              and abs(ticks - expected) <= 0.03 * expected,
              "%s: one sample, the median; %.3f ticks per iteration (%.3f from ns and rate)"
              % (program, ticks, expected))
    with open(html, encoding="utf-8") as f:
        page = f.read()
    # The page links its pictures in the folder beside it, the same files as --images.
    linked, written = [], []
    for src in re.findall(r'src="([^"]+)"', page):
        with open(os.path.join(work, src), "rb") as f:
            linked.append(f.read())
    for name in names:
        with open(os.path.join(images, name), "rb") as f:
            written.append(f.read())
    check(sorted(linked) == sorted(written) and "http:" not in page and "<script" not in page
          and "<svg" not in page and "data:" not in page,
          "the HTML report links the %d PNG files written beside it, and nothing from outside"
          % len(written))
    check(sorted(os.listdir(work)) == ["img", "r-files", "r.html", "r.json", "t.md"],
          "no temporary or backup file left: %s" % ", ".join(sorted(os.listdir(work))))
    compare_run(a, result)


def compare_run(a, base):
    work = os.path.join(a.work, "compare")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    result = os.path.join(work, "c.json")
    status, out, err = run_suite(a, ["--kernels", "x87a", "--regions", "whole", "--runs", "1",
                                     "--warmup", "0", "--compare", windows_path(base), "--json",
                                     result], work, 300)
    text = console_text(out, "the table with the comparison")
    check(status == 0 and "compared with " in unwrapped(text), "run compared with the first exits with 0")
    if status != 0:
        print(err.decode("ascii", errors="replace"))
        return
    with open(result, encoding="ascii") as f:
        c = json.load(f)["comparison"]
    programs = [p["program"] for p in c["programs"]]
    check(programs == ["bench-x87a-whole"] and c["same_processor"]
          and "bench-x87b-detail" in c["only_in_base"],
          "comparison: %s, %d only in the base" % (programs, len(c["only_in_base"])))
    # One run against one cannot reject at the 1 % level: the verdict must be "within
    # noise", for that reason, whatever the two times were.
    if programs:
        p = c["programs"][0]
        check(p["base_runs"] == 1 and p["runs"] == 1 and p["verdict"] == "within noise"
              and (p["reason"] or "").startswith("too few runs"),
              "1 run against 1: verdict %r, reason %r" % (p["verdict"], p["reason"]))
    # A base that cannot be compared with: exit code 2 before any rendering, nothing written.
    with open(os.path.join(work, "bad.json"), "w") as f:
        f.write('{"machine": {"processor": "K6"}, "results": [')
    for bad, message in (("bad.json", "is not JSON"), ("missing.json", "cannot read")):
        before = sorted(os.listdir(work))
        status, out, err = run_suite(a, ["--compare", os.path.join(work, bad), "--json",
                                         os.path.join(work, "d.json")], work)
        check(status == 2 and message in unwrapped(err.decode("ascii", errors="replace")) and not out
              and sorted(os.listdir(work)) == before,
              "--compare %s: exit code 2 (got %d), '%s', nothing written" % (bad, status, message))


def devices(a):
    work = os.path.join(a.work, "devices")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    table = os.path.join(work, "t.md")
    with open(table, "w") as f:
        f.write("x" * 100000)
    quick = ["--kernels", "x87a", "--regions", "detail", "--runs", "1", "--warmup", "0"]
    status, out, err = run_suite(a, quick + ["--json", "NUL", "--html",
                                             windows_path(os.path.join(work, "Nul.html")),
                                             "--markdown", table], work, 300)
    with open(table, encoding="ascii") as f:
        markdown = f.read()
    check(status == 0 and sorted(os.listdir(work)) == ["t.md"] and "x" * 100 not in markdown
          and "| bench-x87a-detail | " in markdown,
          "--json NUL --html ...\\Nul.html: exit code 0 (got %d), no file made, the Markdown "
          "file replaced whole (folder: %s)" % (status, ", ".join(sorted(os.listdir(work)))))
    status, out, err = run_suite(a, quick + ["--json", "-"], work, 300)
    try:
        doc = json.loads(out.decode("ascii"))
    except ValueError:
        doc = {}
    text = err.decode("ascii", errors="replace")
    check(status == 0 and b"\r" not in out and doc.get("results", [{}])[0].get("program") ==
          "bench-x87a-detail" and "bench-x87a-detail  " in text,
          "--json -: exit code 0 (got %d), the JSON alone on standard output, the table on "
          "standard error" % status)
    check(sorted(os.listdir(work)) == ["t.md"], "--json -: no file made")


def help_and_bad_input(a):
    work = os.path.join(a.work, "input")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    plain = os.path.join(work, "plain")
    with open(plain, "w") as f:
        f.write("not a folder")
    started = time.time()
    status, out, err = run_suite(a, ["--help"], work)
    print("note: one start of the program under Wine took %.1f s" % (time.time() - started))
    text = console_text(out, "the help text")
    missing = [o for o in a.options if "  %s " % o not in text]
    check(status == 0 and not missing and not err,
          "--help exits with 0 and lists every one of the %d options (missing: %s)"
          % (len(a.options), ", ".join(missing) or "none"))
    ok_json = os.path.join(work, "ok.json")
    cases = [
        (["--frobnicate"], "unknown option '--frobnicate'"),
        (["--runs", "0"], "not a positive integer"),
        (["--warmup", "-1"], "not a non-negative integer"),
        (["--kernels", "x87c"], "unknown name 'x87c'"),
        (["--regions", "detail,middle"], "unknown name 'middle'"),
        (["--json", ok_json, "--markdown", windows_path(os.path.join(work, "missing", "t.md"))],
         "does not exist"),
        (["--json", ok_json, "--json", windows_path(os.path.join(work, "other.json"))],
         "--json given twice"),
        (["--run", "3"], "unknown option '--run' (did you mean --runs?)"),
        (["--json", windows_path(work) + "\\"], "is a folder"),
        (["--markdown", plain + "/t.md"], "is not a folder"),
        (["--json", ok_json, "--images", windows_path(plain)], "is not a folder"),
        (["--json", ok_json, "--markdown", ok_json], "same file"),
        (["--json", "-", "--html", "-"], "only one of --json, --markdown, --html, --csv and --bbcode"),
    ]
    for args, message in cases:
        status, out, err = run_suite(a, args, work)
        text = err.decode("ascii", errors="replace")
        check(status == 2 and message in unwrapped(text) and not out and is_ascii(err)
              and os.listdir(work) == ["plain"],
              "%s: exit code 2 (got %d), '%s', nothing written" % (" ".join(args), status, message))


def emulated_run(a, counts, hashes):
    work = os.path.join(a.work, "emulated-" + a.emulated)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    result, images = os.path.join(work, "r.json"), os.path.join(work, "img")
    started = time.time()
    status, out, err = run_suite(a, ["--kernels", "3dnow-scalar,3dnow-packed", "--regions",
                                     "whole", "--no-reference", "--json", result, "--images",
                                     images], work, a.emulated_seconds)
    print("note: the run on the emulated %s took %.0f s" % (a.emulated, time.time() - started))
    if status == 77:
        print(err.decode("ascii", errors="replace"))
        return 77
    err_text = console_text(err, "the progress on standard error")
    out_text = console_text(out, "the table on standard output")
    check(status == 0, "exit code 0 (got %d)" % status)
    if status != 0 or not os.path.exists(result):
        print(err_text)
        return 1
    print(out_text)
    with open(result, encoding="ascii") as f:
        doc = json.load(f)
    machine = doc["machine"]
    print("note: the program saw the processor '%s' (%s)" % (machine["processor"], machine["vendor"]))
    check(machine["has_3dnow"] and machine["probe"] == PROBE_WORDS,
          "3DNow! found by the program's probe (%s: %s)" % (machine["probe"], machine["has_3dnow"]))
    check(machine["emulated"] and "TCGTCGTCGTCG" in (machine["emulation_evidence"] or "")
          and "emulated processor" in err_text and "EMULATED PROCESSOR" in out_text,
          "labelled emulated: %s" % machine["emulation_evidence"])
    check(doc["settings"]["runs"] == 1 and doc["settings"]["warmup"] == 0,
          "the emulated defaults: 1 run, no warm-up")
    results = {r["program"]: r for r in doc["results"]}
    programs = ["bench-3dnow-packed-whole", "bench-3dnow-scalar-whole"]
    check(sorted(results) == programs, "results for %s" % ", ".join(sorted(results)))
    for program in programs:
        r = results.get(program, {})
        print("note: %s on the emulated %s: %s iterations" % (program, a.emulated, r.get("iterations")))
        check(r.get("available") and r.get("iterations") == counts[program]
              and r.get("picture_matches_reference", False) is None,
              "%s: available, %d iterations as pinned (got %s), picture left to the PNG check"
              % (program, counts[program], r.get("iterations")))
    names = sorted(os.listdir(images))
    expected = ["3dnow-diff-whole.png", "3dnow-packed-whole.png", "3dnow-scalar-whole.png"]
    check(names == expected, "PNG files written: %s" % ", ".join(names))
    for name in names:
        if name in hashes:
            h = fnv1a(os.path.join(images, name))
            check(h == hashes[name], "%s: the bytes pinned for every system (FNV-1a %016x)" % (name, h))
    differences = doc["pixel_differences"]
    check([(d["region"], d["drawn_by"]) for d in differences] == [("kRegionWhole", "kernels")],
          "the 3DNow! pair's pixel differences drawn by the kernels: %s"
          % ", ".join("%s %s pixels by the %s" % (d["region"], d["pixels"], d["drawn_by"])
                      for d in differences))
    return 1 if failures else 0


NOTE = b"bench-suite: stopping after this render; Ctrl-C again to stop now"


def run_and_interrupt(a, args, cwd, trigger, count):
    """Runs the program under Wine (its prefix's settings, as wine-run.sh) and sends Wine's
    process SIGINT `count` times, a moment apart, once standard error holds `trigger`.
    Returns the exit status, standard error, and the seconds from the first signal to the
    console handler's acknowledgement (None without one)."""
    env = dict(os.environ)
    with open(os.path.join(a.prefix, "env")) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            env[key] = value
    env["WINEDEBUG"] = "-all"
    env.pop("DISPLAY", None)
    p = subprocess.Popen(["wine", a.program] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err, sent, delay = b"", None, None
    for line in iter(p.stderr.readline, b""):
        err += line
        if sent is not None and delay is None and NOTE in line:
            delay = time.monotonic() - sent
        if sent is None and trigger.encode() in line:
            sent = time.monotonic()
            for i in range(count):
                if i:
                    time.sleep(0.3)
                os.kill(p.pid, signal.SIGINT)
    try:
        p.wait(timeout=300)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    check(sent is not None, "Ctrl-C: the run reached %s" % trigger)
    return p.returncode, err.decode("ascii", errors="replace"), delay


def interrupts(a):
    args = ["--kernels", "x87a,x87b", "--regions", "whole", "--runs", "5", "--warmup", "0",
            "--json", "r.json", "--markdown", "r.md"]
    work = os.path.join(a.work, "interrupt")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    status, err, delay = run_and_interrupt(a, args, work, "[round 3/5]", 1)
    check(status == 4, "Ctrl-C in the third round: exit code 4 (%d): %s" % (status, err[-300:]))
    # The console handler says at once that the run stops after the render under way: one
    # line of its own, before the run's own word on the interruption.
    note = NOTE.decode() + "\r\n"
    check(err.count(note) == 1 and err.find(note) < err.find("interrupted in round") and
          err[err.find(note) - 1] == "\n",
          "Ctrl-C in the third round: acknowledged on a line of its own before the render "
          "ended: %s" % err[-400:])
    if delay is not None:
        print("note: the acknowledgement came %.1f ms after SIGINT" % (1000 * delay))
    said = re.search(r"interrupted in round (\d+) of 5: the outputs hold the (\d+) rounds done", err)
    stopped = int(said.group(1)) if said else 0
    check(bool(said) and 3 <= stopped <= 5 and int(said.group(2)) == stopped - 1,
          "Ctrl-C in the third round: stopped in round %d, from the third on, keeping the "
          "rounds before it: %s" % (stopped, err[-300:]))
    try:
        with open(os.path.join(work, "r.json")) as f:
            settings = json.load(f)["settings"]
    except (OSError, ValueError) as e:
        settings = {"error": str(e)}
    check(settings.get("runs") == stopped - 1 and
          settings.get("interrupted") == {"rounds_done": stopped - 1, "rounds_planned": 5},
          "Ctrl-C in round %d: the JSON holds the %d rounds done, marked interrupted: %s"
          % (stopped, stopped - 1, settings))
    with open(os.path.join(work, "r.md"), "rb") as f:
        check(("INTERRUPTED: stopped in round %d of 5" % stopped).encode() in f.read(),
              "Ctrl-C in round %d: the Markdown says so" % stopped)
    shutil.rmtree(work)
    os.makedirs(work)
    # In a detail render the second Ctrl-C comes long before the render could end.
    detail = ["detail" if x == "whole" else x for x in args]
    status, err, _ = run_and_interrupt(a, detail + ["--order", "sequential"], work, "[round 2/5]", 2)
    check(status == 0x3A, "Ctrl-C twice: the Ctrl-C status (%d): %s" % (status, err[-300:]))
    check(os.listdir(work) == [], "Ctrl-C twice: nothing written, no temporary file: %s"
          % os.listdir(work))
    shutil.rmtree(work)


def status_line(a):
    """Standard error on a pseudo-terminal: Wine's console then writes to it (GetConsoleMode
    succeeds) and the status line is rewritten in place, each one followed by a carriage
    return and the next text over it rather than by a line end. Wine's console adds escape
    sequences of its own around what the program writes. On a pipe: plain lines with CR LF
    and no carriage return alone."""
    args = ["--kernels", "x87a", "--regions", "whole", "--runs", "3", "--warmup", "1"]
    work = os.path.join(a.work, "status")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    status, terminal = run_on_terminal(a, args, work, 120, "stderr")
    escape = rb"(?:\x1b\[[0-9;?]*[A-Za-z])*"
    in_place = re.findall(rb"round \d of 3, [^\r\n\x1b]*" + escape + rb"\r(?![\r\n])", terminal)
    as_lines = re.findall(rb"round \d of 3, [^\r\n\x1b]*" + escape + rb"\r*\n", terminal)
    check(status == 0 and len(in_place) >= 3 and not as_lines,
          "status line on a terminal: rewritten in place %d times, %d plain lines (exit %d): %r"
          % (len(in_place), len(as_lines), status, terminal[-300:]))
    status, _, err = run_suite(a, args, work)
    check(status == 0 and re.search(rb"\r\nround 1 of 3, [^\r\n]*\r\n", err) is not None and
          re.search(rb"\r(?!\n)", err) is None,
          "status line on a pipe: plain CR LF lines, no carriage return alone: %r" % err[-300:])
    shutil.rmtree(work)


def labels(a):
    """A label in another script: given on the command line in the prefix's ANSI code page
    (Japanese, 932, which has both kanji and Cyrillic), it reaches the JSON and the CSV in
    UTF-8 exactly, and the table on a pipe too. merge of a file whose label also holds a
    character code page 932 lacks (an emoji, two columns wide): on a pipe the label as it
    is; on a console (a pseudo-terminal, which Wine's console serves and turns back into
    UTF-8) the rest of it, and '??' for the emoji, keeping the two columns."""
    work = os.path.join(a.work, "labels")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    label = "\u53f0\u6240 \u041a\u0443\u0445\u043d\u044f"  # 台所 Кухня
    status, out, err = run_suite(a, ["--kernels", "x87a", "--regions", "detail", "--runs", "1",
                                     "--warmup", "0", "--label", label, "--json", "r.json",
                                     "--csv", "r.csv"], work)
    check(status == 0, "label in kanji and Cyrillic: exit code 0 (%d): %r" % (status, err[-300:]))
    try:
        with open(os.path.join(work, "r.json"), encoding="utf-8") as f:
            saved = json.load(f)["machine"]["label"]
        with open(os.path.join(work, "r.csv"), "rb") as f:
            row = f.read().split(b"\r\n")[1]
    except (OSError, ValueError, IndexError) as e:
        saved, row = str(e), b""
    check(saved == label, "label from the command line: the JSON holds it in UTF-8: %r" % saved)
    check(row.startswith(label.encode() + b","), "label: the CSV holds it in UTF-8: %r" % row[:60])
    check(out.split(b"\r\n")[0].endswith(b": " + label.encode()),
          "label: the table on a pipe heads with it in UTF-8: %r" % out[:80])

    with open(os.path.join(a.suite_source, "..", "tests", "suite", "golden", "inputs",
                           "k6-before.json"), encoding="utf-8") as f:
        result = json.load(f)
    result["machine"]["label"] = label + " \U0001F600"
    with open(os.path.join(work, "smile.json"), "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False)
    other = os.path.join(a.suite_source, "..", "tests", "suite", "golden", "inputs", "k6-after.json")
    merge = ["merge", "smile.json", os.path.abspath(other)]
    status, out, err = run_suite(a, merge, work)
    check(status == 0 and ("M1   %s \U0001F600 (the base)" % label).encode() in out,
          "label in merge on a pipe: UTF-8 as the file holds it (%d): %r" % (status, out[:200]))
    status, terminal = run_on_terminal(a, merge, work, 60, "stdout")
    shown = ("M1   %s ?? (the base)" % label).encode()
    check(status == 0 and shown in terminal,
          "label in merge on a console: code page 932, '??' for the emoji it lacks (%d): %r"
          % (status, terminal[terminal.find(b"M1   "):][:80]))
    shutil.rmtree(work)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine-run", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--pinned", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--suite-source", required=True, help="the suite's source folder")
    ap.add_argument("--emulated", metavar="MODEL",
                    help="only the run on QEMU's processor model MODEL (emulated-run.sh)")
    ap.add_argument("--emulated-seconds", type=int, default=3000)
    a = ap.parse_args()
    a.emulated_run = os.path.join(os.path.dirname(os.path.abspath(a.wine_run)), "emulated-run.sh")
    # The program runs in folders of its own: every path given here must hold from there.
    for name in ("wine_run", "prefix", "program", "work"):
        setattr(a, name, os.path.abspath(getattr(a, name)))
    counts, hashes = read_pinned(a.pinned)
    a.options = read_options(a.suite_source)
    if a.emulated:
        status = emulated_run(a, counts, hashes)
        print("%d checks failed" % len(failures))
        return status
    help_and_bad_input(a)
    devices(a)
    interrupts(a)
    status_line(a)
    labels(a)
    full_run(a, counts, hashes)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
