#!/usr/bin/env python3
"""Inspects one benchmark program's .exe file with the cross toolchain's objdump and nm.

file:          PE32 (pei-i386), GUI subsystem, imports only from KERNEL32, USER32, DDRAW
               and the C runtime (msvcrt.dll), no resources, no exports; exactly its own
               kernel; the 3DNow! probe and the refusal texts exactly in the 3DNow! programs.
instructions:  the program's own code (the functions of OWN libraries and objects) uses no
               instruction newer than the Pentium/K6 class: no CMOV/FCMOV/FCOMI, no SSE,
               no long NOP, and MMX/3DNow! only inside the 3DNow! kernels. What the
               statically linked C runtime brings in is listed, not failed.
"""
import argparse
import re
import subprocess
import sys

KERNELS = ["KernelX87A", "KernelX87B", "Kernel3DNowScalar", "Kernel3DNowPacked"]
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "ddraw.dll", "msvcrt.dll"}
# Code page 932 bytes of the refusal box: caption ちょいまち, text CPUが3DNow!に対応していません。
REFUSAL_TEXTS = ["ちょいまち".encode("cp932"), "CPUが3DNow!に対応していません。\n".encode("cp932")]
# Newer than the Pentium/K6 class: P6 conditional moves and compares, long NOPs, UD2,
# SYSENTER, and the SSE-era and later integer additions.
NEWER = re.compile(r"^(cmov\w+|fcmov\w+|f(u)?comip?|nopw|nopl|ud2|sysenter|sysexit|rdpmc|endbr32|"
                   r"tzcnt|lzcnt|popcnt|movbe|prefetch\w*|sfence|lfence|mfence|clflush|fxsave|fxrstor|"
                   r"movnti)$")
SSE_OPERAND = re.compile(r"%[xy]mm")
MMX_3DNOW = re.compile(r"^(pf\w+|pi2f\w|femms|emms|movd|movq|punpck\w+|pxor|psllq|psrlq|por|pand\w*)$|%mm\d")

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(*cmd):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True,
                          errors="replace").stdout


def defined_symbols(nm, path, demangle=False):
    """Names of the code symbols defined in path; demangled ones without their parameters."""
    names = set()
    for line in run(nm, "--defined-only", *(["--demangle"] if demangle else []), path).splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1] in "tT":
            names.add(parts[2].split("(")[0].lstrip("_"))
    return names


def inspect_file(a):
    header = run(a.objdump, "-f", a.program)
    private = run(a.objdump, "-p", a.program)
    sections = run(a.objdump, "-h", a.program)
    check("file format pei-i386" in header, "PE32 file for i386")
    check(re.search(r"^Magic\s+010b\s+\(PE32\)", private, re.M) is not None, "optional header magic 010b (PE32)")
    check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", private, re.M) is not None,
          "GUI subsystem: no console")
    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", private)})
    check(set(dlls) <= ALLOWED_DLLS and {"kernel32.dll", "user32.dll", "ddraw.dll"} <= set(dlls),
          "imports only from KERNEL32, USER32, DDRAW and the C runtime: %s" % ", ".join(dlls))
    check(re.search(r"Entry 0 00000000 00000000 Export Directory", private) is not None
          and "The Export Tables" not in private and ".edata" not in sections, "no exports")
    check(re.search(r"Entry 2 00000000 00000000 Resource Directory", private) is not None
          and ".rsrc" not in sections, "no resources")

    symbols = defined_symbols(a.nm, a.program, demangle=True)
    kernels = [k for k in KERNELS if k in symbols]
    check(kernels == [a.kernel], "one kernel, %s: found %s" % (a.kernel, kernels or "none"))
    with open(a.program, "rb") as f:
        data = f.read()
    texts = [t for t in REFUSAL_TEXTS if t in data]
    has_probe = "Has3DNow" in symbols
    if a.gate:
        check(has_probe and len(texts) == 2, "the 3DNow! probe and both refusal texts present")
    else:
        check(not has_probe and not texts, "neither the 3DNow! probe nor the refusal text bytes present")


def inspect_instructions(a):
    own = set()
    for path in a.own:
        own |= defined_symbols(a.nm, path)
    kernel_3dnow = {k for k in own if k.startswith("Kernel3DNow") and "Model" not in k}
    listing = run(a.objdump, "-d", "--no-show-raw-insn", "-j", ".text", a.program)
    function = None
    counted = {}
    own_bad, runtime_bad = {}, {}
    for line in listing.splitlines():
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m:
            function = m.group(1).lstrip("_")
            continue
        m = re.match(r"^\s+[0-9a-f]+:\t(\S+)\s*(.*)$", line)
        if not m or function is None:
            continue
        mnemonic, operands = m.group(1), m.group(2)
        mine = function in own
        counted[mine] = counted.get(mine, 0) + 1
        newer = NEWER.match(mnemonic) or SSE_OPERAND.search(operands)
        if mine and function not in kernel_3dnow and MMX_3DNOW.search(mnemonic + " " + operands):
            newer = True
        if newer:
            (own_bad if mine else runtime_bad).setdefault(function, set()).add(mnemonic)
    check(counted.get(True, 0) > 0, "%d instructions of the program's own code found" % counted.get(True, 0))
    check(not own_bad, "own code: nothing newer than Pentium/K6 outside the 3DNow! kernels%s"
          % "".join("\n     %s: %s" % (f, " ".join(sorted(s))) for f, s in sorted(own_bad.items())))
    print("note: statically linked runtime code, %d instructions; functions with instructions "
          "newer than Pentium/K6:" % counted.get(False, 0))
    for f, s in sorted(runtime_bad.items()):
        print("     %s: %s" % (f, " ".join(sorted(s))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["file", "instructions"])
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--kernel", choices=KERNELS)
    ap.add_argument("--gate", type=int, choices=[0, 1])
    ap.add_argument("--own", nargs="*", default=[])
    a = ap.parse_args()
    if a.mode == "file":
        inspect_file(a)
    else:
        inspect_instructions(a)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
