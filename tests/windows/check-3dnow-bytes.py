#!/usr/bin/env python3
"""The 3DNow! kernels inside a Windows program are, byte for byte, the code that the 3DNow!
tests run on an emulated processor.

No Windows on a processor with 3DNow! is at hand, and Wine runs the program on the host's
processor; but the 32-bit kernels assembled from the same source for Linux run under
qemu-i386 -cpu phenom (3dnow.kernels_i386_emulated) against their models. This check
assembles that form again and compares its machine code with the kernels in the .exe, up to
the alignment padding after each function's last instruction.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

SOURCES = {"Kernel3DNowScalar": "kernel_3dnow_scalar.S",
           "Kernel3DNowPacked": "kernel_3dnow_packed.S"}


def function_bytes(objdump, path, symbol):
    out = subprocess.run([objdump, "-d", "--disassemble=" + symbol, path], check=True,
                         stdout=subprocess.PIPE, universal_newlines=True).stdout
    data = []
    for line in out.splitlines():
        m = re.match(r"^\s*[0-9a-f]+:\t((?:[0-9a-f]{2} )+)", line)
        if m:
            data += m.group(1).split()
    # The padding up to the next function: NOPs from the assembler or the linker.
    while data and data[-1] == "90":
        data.pop()
    return data


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--objdump", required=True, help="objdump of the Windows toolchain")
    ap.add_argument("--cc", required=True, help="a compiler driver for 32-bit Linux objects")
    ap.add_argument("--source", required=True, help="the kernels' source folder")
    ap.add_argument("--kernel", action="append", required=True, choices=sorted(SOURCES),
                    help="a 3DNow! kernel the program carries (repeatable)")
    a = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for symbol in a.kernel:
            source = SOURCES[symbol]
            obj = os.path.join(work, symbol + ".o")
            subprocess.run([a.cc, "-m32", "-c", "-x", "assembler-with-cpp", "-I" + a.source,
                            os.path.join(a.source, source), "-o", obj], check=True)
            tested = function_bytes("objdump", obj, symbol)
            shipped = function_bytes(a.objdump, a.program, "_" + symbol)
            same = len(tested) > 40 and tested == shipped
            print("%s %s: %d bytes in the program, %d bytes in the emulated tests' form"
                  % ("ok  " if same else "FAIL", symbol, len(shipped), len(tested)))
            if not same:
                failures += 1
                print("  program: " + " ".join(shipped))
                print("  tested:  " + " ".join(tested))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
