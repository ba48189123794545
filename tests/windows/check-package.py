#!/usr/bin/env python3
"""The Windows zip, made with cpack and unpacked into an empty folder as a person would.

files:     exactly the nine .exe files, README.TXT and LICENSE.TXT, at the top of the zip;
           each file's size; the budget: the zip, and the unpacked files in a 1.44 MB
           floppy's 512-byte clusters, take at most 1 MiB (1,048,576 bytes), so that at
           least 409,088 bytes of the floppy's 1,457,664 are left for results.
texts:     README.TXT and LICENSE.TXT are ASCII with CR LF line ends, lines of at most 78
           characters; README.TXT names every program in the zip, and the size it states
           for each file, for all of them and for what they take and leave of the floppy
           are those of the unpacked files.
.exe:      each is the built and tested file less its symbols: the same headers (but for
           the checksum, the time stamp and the stripped-symbols flag), the same sections
           byte for byte, so the same imports, entry point and system version; no symbol
           table.
Wine:      the unpacked bench-suite.exe --version prints the build's version; a short run
           (one kernel, the whole view, one run) in the unpacked folder exits with 0 and its
           JSON records the version.
Usage: check-package.py --cpack CPACK --config CPackConfig.cmake --work DIR --header H
                        --wine-run wine-run.sh --prefix DIR --built EXE...
"""
import argparse
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile

FLOPPY_BYTES = 1457664   # a 1.44 MB floppy's data area: 2847 clusters of 512 bytes
CLUSTER = 512
BUDGET = 1048576         # the most the Windows files may take: 1 MiB
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def pe_parts(path):
    """The PE file's COFF header fields, optional header and sections (name -> header
    fields and the bytes the loader maps)."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("%s: not a PE file" % path)
    machine, nsections, stamp, symtab, nsymbols, optsize, characteristics = \
        struct.unpack_from("<HHIIIHH", data, pe + 4)
    opt = bytearray(data[pe + 24:pe + 24 + optsize])
    opt[64:68] = b"\0\0\0\0"  # the checksum covers the whole file, symbols included
    sections = {}
    table = pe + 24 + optsize
    for i in range(nsections):
        name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
        mapped = data[rawptr:rawptr + min(vsize, rawsize)] if rawptr else b""
        sections[name.rstrip(b"\0").decode("latin-1")] = (vaddr, vsize, flags, mapped)
    return {"machine": machine, "optional": bytes(opt), "sections": sections,
            "symbols": nsymbols, "characteristics": characteristics & ~0x0008}


def text_problems(data):
    problems = []
    if any(b >= 0x80 for b in data):
        problems.append("not ASCII")
    if data.count(b"\r\n") != data.count(b"\n") or data.count(b"\r") != data.count(b"\n"):
        problems.append("line ends other than CR LF")
    if not data.endswith(b"\r\n"):
        problems.append("no line end at the end")
    long_lines = [i + 1 for i, line in enumerate(data.split(b"\r\n")) if len(line) > 78]
    if long_lines:
        problems.append("lines longer than 78 characters: %s" % long_lines)
    return problems


def stated(text, pattern):
    """The number (with thousands commas) that the first match of pattern holds, or None."""
    m = re.search(pattern, text)
    return int(m.group(1).replace(",", "")) if m else None


def check_stated_sizes(text, sizes, total, on_floppy):
    """README.TXT's list of the files' sizes, their sum and what they take and leave of
    the floppy, against the unpacked files."""
    listed = {m.group(1): int(m.group(2).replace(",", ""))
              for m in re.finditer(r"^  (\S+) +([0-9,]+) bytes$", text, re.M)}
    wrong = ["%s: states %s, is %d" % (n, listed.get(n), size)
             for n, size in sorted(sizes.items()) if listed.get(n) != size]
    check(not wrong and len(listed) == len(sizes),
          "README.TXT states the size of every file: %s"
          % ("; ".join(wrong) if wrong else "%d files" % len(listed)))
    figures = [("in all", stated(text, r"The files, ([0-9,]+) bytes in all"), total),
               ("on the floppy", stated(text, r"they take\s+([0-9,]+) bytes"), on_floppy),
               ("left", stated(text, r"and leave\s+([0-9,]+) bytes"), FLOPPY_BYTES - on_floppy)]
    check(all(s == real for _, s, real in figures), "README.TXT's totals: %s"
          % ", ".join("%s %s (is %d)" % (what, s, real) for what, s, real in figures))


def main():
    ap = argparse.ArgumentParser()
    for name in ("--cpack", "--config", "--work", "--header", "--wine-run", "--prefix"):
        ap.add_argument(name, required=True)
    ap.add_argument("--built", nargs="+", required=True)
    a = ap.parse_args()
    with open(a.header) as f:
        version = re.search(r'^#define BENCH_VERSION "([^"]*)"$', f.read(), re.M).group(1)

    shutil.rmtree(a.work, ignore_errors=True)
    made, unpacked = os.path.join(a.work, "cpack"), os.path.join(a.work, "unpacked")
    os.makedirs(unpacked)
    subprocess.run([a.cpack, "--config", a.config, "-B", made, "-G", "ZIP"], check=True)
    zips = glob.glob(os.path.join(made, "*.zip"))
    check(len(zips) == 1, "cpack made one zip: %s" % ", ".join(os.path.basename(z) for z in zips))
    if len(zips) != 1:
        return 1
    with zipfile.ZipFile(zips[0]) as z:
        infos = z.infolist()
        z.extractall(unpacked)
    built = {os.path.basename(p): p for p in a.built}
    names = sorted(i.filename for i in infos)
    check(names == sorted(list(built) + ["README.TXT", "LICENSE.TXT"]),
          "the zip holds the nine .exe files, README.TXT and LICENSE.TXT at its top: %s"
          % ", ".join(names))

    zip_size = os.path.getsize(zips[0])
    for i in sorted(infos, key=lambda i: i.filename):
        print("note: %-30s %7d bytes, %7d in the zip" % (i.filename, i.file_size, i.compress_size))
    check(zip_size <= BUDGET, "%s: %d bytes, at most %d"
          % (os.path.basename(zips[0]), zip_size, BUDGET))
    unpacked_bytes = sum(i.file_size for i in infos)
    on_floppy = sum((i.file_size + CLUSTER - 1) // CLUSTER * CLUSTER for i in infos)
    check(on_floppy <= BUDGET, "unpacked: %d bytes, %d in 512-byte clusters, at most %d; "
          "%d of a 1.44 MB floppy left for results"
          % (unpacked_bytes, on_floppy, BUDGET, FLOPPY_BYTES - on_floppy))

    for name in ("README.TXT", "LICENSE.TXT"):
        path = os.path.join(unpacked, name)
        with open(path, "rb") as f:
            data = f.read() if os.path.exists(path) else b""
        problems = text_problems(data) if data else ["missing or empty"]
        check(not problems, "%s: ASCII, CR LF, lines of at most 78 characters%s"
              % (name, "; " + "; ".join(problems) if problems else ""))
        if name == "README.TXT":
            text = data.decode("ascii", "replace")
            missing = [n for n in built if n not in text]
            check(not missing, "README.TXT names every program%s"
                  % ("; missing " + ", ".join(missing) if missing else ""))
            check_stated_sizes(text.replace("\r\n", "\n"),
                               {i.filename: i.file_size for i in infos}, unpacked_bytes, on_floppy)

    for name, original in sorted(built.items()):
        packed = os.path.join(unpacked, name)
        if not os.path.exists(packed):
            continue
        p, o = pe_parts(packed), pe_parts(original)
        same = (p["machine"] == o["machine"] and p["optional"] == o["optional"]
                and p["characteristics"] == o["characteristics"] and p["sections"] == o["sections"])
        check(same and p["symbols"] == 0,
              "%s: %d bytes, the built file (%d bytes) less its %d symbols; headers and sections %s"
              % (name, os.path.getsize(packed), os.path.getsize(original), o["symbols"],
                 "the same" if same else "DIFFER"))

    suite = os.path.join(unpacked, "bench-suite.exe")

    def wine(args, seconds):
        r = subprocess.run(["bash", a.wine_run, a.prefix, str(seconds), suite] + args, cwd=unpacked,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return r.returncode, r.stdout
    status, out = wine(["--version"], 120)
    check(status == 0 and out == ("bench-suite %s\r\n" % version).encode(),
          "under Wine, the unpacked bench-suite.exe --version: exit code %d, %r" % (status, out))
    status, out = wine(["--kernels", "x87a", "--regions", "whole", "--runs", "1", "--warmup", "0",
                        "--json", "R.JSON"], 300)
    check(status == 0, "under Wine, a short run of the unpacked bench-suite.exe: exit code %d" % status)
    try:
        with open(os.path.join(unpacked, "R.JSON")) as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        doc = {"error": str(e)}
    results = doc.get("results", [])
    check(doc.get("suite_version") == version and len(results) == 1
          and results[0].get("picture_matches_reference") is True,
          "its JSON: version %s, bench-x87a-whole's picture matches its reference"
          % doc.get("suite_version"))
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
