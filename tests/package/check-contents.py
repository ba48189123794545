#!/usr/bin/env python3
"""The Debian package and the .tar.gz made by cpack: exactly the files of the layout (the
suite in bin/, the eight programs in libexec/fractal-bench/, the manual page, the copyright
and the changelog), the same files byte for byte in both; the version of the build; dependencies worked
out from the binaries; the binaries stripped; a manual page that man renders without a
warning and that lists every option of the suite's --help.
Usage: check-contents.py --work DIR --header bench_version.h --suite PROGRAM --programs NAME...
"""
import argparse
import glob
import gzip
import os
import re
import subprocess
import sys
import tarfile
import tempfile

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(*cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--work", required=True)
    ap.add_argument("--header", required=True)
    ap.add_argument("--suite", required=True)
    ap.add_argument("--programs", nargs="+", required=True)
    ap.add_argument("--arch", help="the Debian architecture the package must be for")
    a = ap.parse_args()
    with open(a.header) as f:
        version = re.search(r'^#define BENCH_VERSION "([^"]*)"$', f.read(), re.M).group(1)

    debs = glob.glob(os.path.join(a.work, "*.deb"))
    tars = glob.glob(os.path.join(a.work, "*.tar.gz"))
    check(len(debs) == 1 and len(tars) == 1, "one .deb and one .tar.gz: %s"
          % ", ".join(os.path.basename(p) for p in debs + tars))
    if len(debs) != 1 or len(tars) != 1:
        return 1
    deb, tar = debs[0], tars[0]
    print("note: sizes: %s %d bytes, %s %d bytes" % (os.path.basename(deb), os.path.getsize(deb),
                                                     os.path.basename(tar), os.path.getsize(tar)))
    expected = {"bin/bench-suite", "share/man/man1/bench-suite.1.gz",
                "share/doc/fractal-bench/copyright", "share/doc/fractal-bench/changelog.gz"}
    expected |= {"libexec/fractal-bench/" + p for p in a.programs}

    listing = run("dpkg-deb", "--contents", deb).stdout.splitlines()
    files = {line.split()[-1][len("./usr/"):] for line in listing if not line.startswith("d")}
    check(files == expected, "the .deb holds exactly the layout's files under /usr%s"
          % "".join("\n     extra: " + f for f in sorted(files - expected)) +
          "".join("\n     missing: " + f for f in sorted(expected - files)))
    check(all(line.startswith("drwxr-xr-x root/root") or line.startswith("-rw-r--r-- root/root")
              or line.startswith("-rwxr-xr-x root/root") for line in listing),
          "owned by root, modes 755 and 644")
    fields = run("dpkg-deb", "--field", deb).stdout
    field = lambda name: (re.search(r"^%s: (.*)$" % name, fields, re.M) or [None, ""])[1]
    check(field("Package") == "fractal-bench" and field("Version") == version,
          "package fractal-bench, version %s: %s %s" % (version, field("Package"), field("Version")))
    if a.arch:
        check(field("Architecture") == a.arch and deb.endswith("_%s.deb" % a.arch),
              "architecture %s: %s, %s" % (a.arch, field("Architecture"), os.path.basename(deb)))
        elf = run("readelf", "-h", a.suite).stdout
        machine = {"i386": "Intel 80386", "amd64": "Advanced Micro Devices X86-64"}.get(a.arch)
        check(machine is not None and machine in elf, "the binaries are for %s" % machine)
    depends = [d.strip().split()[0] for d in field("Depends").split(",") if d.strip()]
    # The programs draw with SDL2 and SDL_ttf: dpkg-shlibdeps finds their packages.
    check({"libc6", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0"} <= set(depends),
          "dependencies from the binaries: %s" % ", ".join(depends))

    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "--extract", deb, root], check=True)
        with tarfile.open(tar) as t:
            members = [m for m in t.getmembers() if m.isfile()]
            tops = {m.name.split("/")[0] for m in t.getmembers()}
            names = {m.name.split("/", 1)[1] for m in members if "/" in m.name}
            differ = []
            for m in members:
                path = os.path.join(root, "usr", m.name.split("/", 1)[-1])
                if not os.path.isfile(path) or open(path, "rb").read() != t.extractfile(m).read():
                    differ.append(m.name)
            check(len(tops) == 1 and names == expected and not differ,
                  "the .tar.gz holds the same files, byte for byte, in one folder, %s%s"
                  % (", ".join(sorted(tops)), "; differ: " + ", ".join(differ) if differ else ""))
        for f in sorted(expected):
            path = os.path.join(root, "usr", f)
            if not (f.startswith("bin/") or f.startswith("libexec/")):
                continue
            sections = run("readelf", "-S", "-W", path).stdout
            check(".symtab" not in sections and ".comment" not in sections,
                  "%s stripped (no .symtab, no .comment)" % f)
        page = os.path.join(root, "usr/share/man/man1/bench-suite.1.gz")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        rendered = run("man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", page, env=env)
        check(rendered.returncode == 0 and rendered.stderr == "",
              "man renders the page without warnings%s" % (": " + rendered.stderr if rendered.stderr else ""))
        text = run("man", "-l", page, env=dict(env, MAN_KEEP_FORMATTING="")).stdout
        text = re.sub(r".\x08", "", text)
        options = sorted(set(re.findall(r"--[a-z]+", run(a.suite, "--help").stdout)))
        missing = [o for o in options if o not in text]
        check(options and not missing and version in text,
              "the page has every option of --help (%s) and the version%s"
              % (" ".join(options), "; missing " + " ".join(missing) if missing else ""))
        with gzip.open(os.path.join(root, "usr/share/doc/fractal-bench/changelog.gz"), "rt") as f:
            first = f.readline()
        check(first.startswith("fractal-bench (%s) " % version), "changelog: %s" % first.strip())
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
