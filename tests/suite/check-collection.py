#!/usr/bin/env python3
"""bench-suite merge of 1,000 results of eighteen processor models, made from a saved
result by collection.py: one in ten without core cycles (as an earlier version wrote it)
and the last five files copies of the first five. Checked against figures computed here
from the files: each program's processor models and their order, counts and medians; the
machines in a model's group ranked (its fastest and slowest); the results without core
cycles on lists of their own; the base's rank, percentile and closest results; the copies
merged once, each named with its original; every console line within the console's width
and the console in a screen or two; the page within a kilobyte per result, drawn without
SVG, images, canvas or script, one dot per ranked result and the base marked; a CSV line per
result and program, and a Markdown row per result. And a hostile brand string and label
through every output."""
import argparse
import csv
import io
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import collection  # noqa: E402

COUNT, COPIES, WITHOUT_EVERY = 1000, 5, 10
BASE = 7  # the base: the seventh file, given by --base
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def console_width():
    """The console's width as the suite defines it (suite/reports/document.h)."""
    with open(os.path.join(HERE, "..", "..", "suite", "reports", "document.h"), encoding="utf-8") as f:
        return int(re.search(r"kConsoleWidth = (\d+);", f.read()).group(1))


def digits(value):
    """A figure as the suite's tables show it: four or five significant digits."""
    return ("%.0f" if value >= 1000 else "%.1f" if value >= 100 else "%.2f" if value >= 10 else "%.3f") % value


def per_iteration(r, key):
    samples = (r.get(key) or {}).get("samples")
    return collection.median(samples) / r["iterations"] * (1e9 if key == "seconds" else 1) if samples else 0


def markdown_tables(md):
    """Each Markdown table after a "### " heading: {heading: [row cells]}."""
    tables = {}
    for block in re.split(r"^### ", md, flags=re.M)[1:]:
        heading, _, body = block.partition("\n")
        rows = [line.strip("|").split(" | ") for line in body.splitlines() if line.startswith("| ")]
        tables[heading.strip()] = [[c.strip() for c in row] for row in rows[1:]]
    return tables


def expected_lists(docs, names, model_of):
    """Per program and list ("cycles" or "time"): [(machine number, figure, model)], fastest
    first, of the results that are not copies."""
    lists = {}
    for number, name in enumerate(n for n in names if model_of[n] is not None):
        doc = docs[name]
        model = collection.MODELS[model_of[name]]
        for r in doc["results"]:
            if not r.get("available"):
                continue
            key = "cycles" if (r.get("cycles") or {}).get("samples") else "time"
            figure = per_iteration(r, "cycles" if key == "cycles" else "seconds")
            lists.setdefault((r["program"], key), []).append((number + 1, figure, model))
    for entries in lists.values():
        entries.sort(key=lambda e: (e[1], e[0]))
    return lists


def model_name(model):
    """The model's name as the suite gives it for a processor its table may not know: the
    table's name, or "family F model M (brand)"; either way one name per model here."""
    vendor, family, number, brand = model[:4]
    return "family %d model %d" % (family, number) + (" (%s)" % brand if brand else "")


def check_groups(tables, lists):
    for (program, key), entries in sorted(lists.items()):
        heading = "%s: %s, by processor model, fastest first" % (
            program.replace("bench-", ""), "core cycles per iteration" if key == "cycles" else
            "ns of wall time per iteration, results without core cycles")
        rows = tables.get(heading)
        check(rows is not None, "the files rank %s (%s)" % (program, key))
        if rows is None:
            continue
        groups = {}
        for number, figure, model in entries:
            groups.setdefault(model, []).append((figure, number))
        expected = sorted(((collection.median([f for f, _ in g]), model, g) for model, g in groups.items()),
                          key=lambda e: (e[0], e[2][0]))
        ok = len(rows) == len(expected)
        for row, (med, model, group) in zip(rows, expected):
            # rank, model, results, median, spread, fastest, slowest
            named = row[1] if row[1].startswith("family") else None
            ok = ok and row[2] == str(len(group)) and row[3] == digits(med) and \
                row[5] == "M%d %s" % (group[0][1], digits(group[0][0])) and \
                row[6] == "M%d %s" % (group[-1][1], digits(group[-1][0])) and \
                (named is None or named == model_name(model))
        check(ok, "%s %s: %d processor models in order of their medians, each with its count, "
              "median, fastest and slowest result" % (program, key, len(expected)))
    models = {e[2] for entries in lists.values() for e in entries}
    check(len(models) >= 15, "the results come from %d processor models" % len(models))


def check_csv_ranks(rows, names, lists):
    """Every CSV line's rank on its program's list (1 + the results faster), the list's
    size and measure, and its rank among its processor model's results."""
    expected = {}
    for (program, key), entries in lists.items():
        groups = {}
        for n, f, model in entries:
            groups.setdefault(model, []).append(n)
        for n, f, model in entries:
            expected[(number_file(names, n), program)] = (
                "core cycles" if key == "cycles" else "wall time", str(1 + sum(1 for _, g, _ in entries if g < f)),
                str(len(entries)), str(groups[model].index(n) + 1))
    got = {(r["file"], r["program"]): (r["ranked_on"], r["rank"], r["ranked"], r["rank_in_model"]) for r in rows}
    wrong = [(k, got.get(k), v) for k, v in expected.items() if got.get(k) != v]
    check(not wrong and len(got) == len(expected),
          "every CSV line's rank, list and rank within its model (%d lines; wrong: %s)" % (len(got), wrong[:3]))


def number_file(names, n):
    """The file of machine n (M1 is the first file; copies come last and are no machine)."""
    return names[n - 1]


def check_standing(out, lists, base_number):
    for (program, key), entries in sorted(lists.items()):
        if key != "cycles":
            continue
        figures = {n: f for n, f, _ in entries}
        base = figures[base_number]
        ahead = sum(1 for n, f in figures.items() if n != base_number and f < base)
        behind = sum(1 for n, f in figures.items() if n != base_number and f > base)
        percentile = 100.0 * behind / (len(figures) - 1)
        closest = sorted((n for n in figures if n != base_number), key=lambda n: (abs(figures[n] - base), n))[:2]
        line = re.search(r"^%s +(\d+) of (\d+) +([\d.]+) +(\S+) +(.*)$" % re.escape(program.replace("bench-", "")),
                         out, re.M)
        got = line and (int(line.group(1)), int(line.group(2)), line.group(3), line.group(5))
        want = (ahead + 1, len(figures), "%.1f" % percentile,
                ", ".join("M%d %s" % (n, digits(figures[n])) for n in closest))
        check(got == want, "%s: the base's rank, percentile and closest results %s (got %s)" % (program, want, got))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--suite", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    work = os.path.abspath(a.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(HERE, "golden", "inputs", "k6-after.json")
    names, models = collection.make_collection(source, work, COUNT, seed=3, without_cycles_every=WITHOUT_EVERY,
                                               duplicates=COPIES)
    model_of = dict(zip(names, models))
    docs = {n: collection.json.load(open(os.path.join(work, n), encoding="utf-8")) for n in names}
    base_file = names[BASE - 1]
    run = subprocess.run([os.path.abspath(a.suite), "merge"] + names +
                         ["--base", base_file, "--markdown", "m.md", "--html", "m.html", "--csv", "m.csv"],
                         cwd=work, capture_output=True, timeout=120)
    check(run.returncode == 0, "merge of %d files exits with 0 (%d) %s" % (COUNT, run.returncode, run.stderr[-300:]))
    if run.returncode != 0:
        return 1
    out = run.stdout.decode("utf-8")
    with open(os.path.join(work, "m.md"), encoding="utf-8") as f:
        md = f.read()
    with open(os.path.join(work, "m.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(work, "m.csv"), encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(io.StringIO(f.read(), newline="")))

    kept = COUNT - COPIES
    lines = out.splitlines()
    width = console_width()
    check(max(len(line) for line in lines) <= width, "every console line fits %d columns (%d)"
          % (width, max(len(line) for line in lines)))
    check(len(lines) <= 60, "the console holds %d lines: a screen or two" % len(lines))
    check("%d results, %d comparable, of 18 processor models; the base is M%d" % (kept, kept, BASE)
          in " ".join(out.split()), "the console's first line: results, models and the base")

    # The copies: merged once, each named with the file it copies, in every output.
    copies = [(names[COUNT - COPIES + k], names[k]) for k in range(COPIES)]
    flat = " ".join(out.split())
    check(all("%s as %s" % c in flat for c in copies[:3]) and "and 2 more" in flat,
          "the console names the first copies with their originals and counts the rest")
    check(all("'%s' holds the same result as '%s'" % c in md for c in copies),
          "the Markdown names every copy with its original")
    csv_files = {r["file"] for r in rows}
    check(len(rows) == kept * 4 and not csv_files & {c[0] for c in copies} and len(csv_files) == kept,
          "one CSV line per result and program, none for a copy (%d lines, %d files)" % (len(rows), len(csv_files)))
    machine_rows = [r for r in markdown_tables(md).get("machines", [])]
    check(len(machine_rows) == kept, "the Markdown's machines table has a row per result (%d)" % len(machine_rows))

    lists = expected_lists(docs, names, model_of)
    check_groups(markdown_tables(md), lists)
    check_csv_ranks(rows, names, lists)
    check_standing(out, lists, BASE)
    without = len({n for (_, key), entries in lists.items() if key == "time" for n, _, _ in entries})
    check("%d results without core cycles" % without in flat,
          "the console counts the %d results without core cycles, ranked apart" % without)
    check("speed changed" not in md and "speed changed" not in out,
          "no note that a machine's speed changed: every result is a machine of its own")

    # The page: small, and drawn with positioned blocks in tables only.
    check(len(page) < 1024 * kept + 100 * 1024, "the page holds %d bytes, under 1 KB per result" % len(page))
    check(not re.search(r"<svg|<canvas|<script|<img|data:", page, re.I),
          "the page has no SVG, canvas, script, image or data: address")
    dots = len(re.findall(r'<i style="left:\d+px"></i>', page))
    ranked = sum(len(e) for e in lists.values())
    check(dots == ranked, "one dot per ranked result and program (%d, %d)" % (dots, ranked))
    marks = len(re.findall(r'<u style="left:-?\d+px" title="the base"></u>', page))
    check(marks == sum(1 for (p, k), e in lists.items() if any(n == BASE for n, _, _ in e)),
          "the base marked once in each of its plots (%d)" % marks)
    check_hostile(a.suite, work, names[:20], width)
    print("%d failures" % len(failures))
    return 1 if failures else 0


# Text a file may hold in its processor's brand string and label: markup, a terminal
# escape, a formula, wide characters, and more of them than any column has room for.
HOSTILE = "<script>alert(1)</script>\x1b[31m=SUM(A1)|`x`" + "\u53f0\u6240" * 40


def check_hostile(suite, work, names, width):
    """A result whose brand string (its processor model's name) and label are hostile text,
    merged with twenty others: every output keeps its rule."""
    with open(os.path.join(work, names[1]), encoding="utf-8") as f:
        doc = collection.json.load(f)
    doc["machine"]["label"] = HOSTILE
    doc["machine"]["cpuid"]["brand"] = HOSTILE
    with open(os.path.join(work, "hostile.json"), "w", encoding="utf-8") as f:
        collection.json.dump(doc, f)
    run = subprocess.run([os.path.abspath(suite), "merge", "hostile.json"] + names +
                         ["--markdown", "h.md", "--html", "h.html", "--csv", "h.csv"], cwd=work,
                         capture_output=True, timeout=60)
    check(run.returncode == 0, "a hostile brand string and label: merge exits with 0 (%d)" % run.returncode)
    if run.returncode != 0:
        return
    out = run.stdout.decode("utf-8")
    widths = [sum(2 if "\u1100" <= c <= "\uffdc" else 1 for c in line) for line in out.splitlines()]
    check(max(widths) <= width and "\x1b" not in out and "\\x1b[31m" in out,
          "the console escapes the terminal escape and keeps every line within %d columns (%d)"
          % (width, max(widths)))
    with open(os.path.join(work, "h.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(work, "h.md"), encoding="utf-8") as f:
        md = f.read()
    with open(os.path.join(work, "h.csv"), encoding="utf-8", newline="") as f:
        cells = [c for row in csv.reader(f) for c in row]
    check("<script" not in page and "&lt;script&gt;" in page, "the page shows the markup as text")
    check("<script" not in md and "\x1b" not in md, "the Markdown shows the markup and the escape as text")
    check(not any(c.startswith("=") for c in cells), "no CSV cell starts a formula")


if __name__ == "__main__":
    sys.exit(main())
