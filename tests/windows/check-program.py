#!/usr/bin/env python3
"""Inspects one benchmark program's .exe file, or bench-suite.exe (--suite), with the cross
toolchain's objdump and nm.

file:          PE32 (pei-i386) for Windows 4.0 (subsystem and system version 4.0: Windows 95,
               98 and NT 4 load it), no resources, no exports, no TLS directory, no C runtime
               initialiser tables, no pseudo-relocations; the program's own start-up is its
               entry point.
               A program: GUI subsystem, imports only from KERNEL32, USER32, DDRAW and the C
               runtime (msvcrt.dll); exactly its own kernel; the 3DNow! probe and the refusal
               texts exactly in the 3DNow! programs; empty constructor and destructor lists;
               from the C runtime only plain library functions.
               The suite: console subsystem, imports only from KERNEL32 and msvcrt.dll, and
               from those only functions that Windows 98's versions have; all four kernels,
               the two 3DNow! kernels' models and the probe.
instructions:  all code of the program (every executable section) runs on a Pentium or a
               K6-2: every instruction is one of the Pentium's integer or x87 set (no
               CMOV/FCMOV/FCOMI, no long NOP, no SSE or later), and MMX and 3DNow!
               instructions of the K6-2 appear only inside the 3DNow! kernels.
               --elf: the same for a 32-bit Linux ELF file (the statically linked suite
               with musl, or with --isa i686 the programs and suite of the i686 build):
               every executable section, the start-up _start and main among the functions.
               --isa i686: the Pentium Pro's set instead, which adds CMOVcc, FCMOVcc,
               FCOMI/FUCOMI and UD2 (still no MMX outside the 3DNow! kernels, no SSE): what
               Debian's i386 packages require, and what a K7 Athlon without SSE runs.
"""
import argparse
import re
import subprocess
import sys

KERNELS = ["KernelX87A", "KernelX87B", "Kernel3DNowScalar", "Kernel3DNowPacked"]
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "ddraw.dll", "msvcrt.dll"}
# What the programs may take from the C runtime DLL: the formatter of the result text and
# the memory and string functions the compiler may call on its own.
C_RUNTIME_FUNCTIONS = {"_snprintf", "memcpy", "memmove", "memset", "memcmp", "strlen"}
# Code page 932 bytes of the refusal box: caption ちょいまち, text CPUが3DNow!に対応していません。
REFUSAL_TEXTS = ["ちょいまち".encode("cp932"), "CPUが3DNow!に対応していません。\n".encode("cp932")]
ENTRY = "WinMainCRTStartup"
# bench-suite.exe: a console program with its own start-up, and what it may import. Every
# function listed is in the KERNEL32 and msvcrt.dll of Windows 98.
SUITE_ENTRY = "mainCRTStartup"
SUITE_KERNEL32 = {"CloseHandle", "CreateDirectoryA", "CreateFileA", "DeleteFileA", "ExitProcess",
                  "FlushFileBuffers", "GetConsoleCP", "GetConsoleMode", "GetConsoleOutputCP",
                  "GetCurrentProcess", "GetCurrentProcessId",
                  "GetCurrentThread", "GetFileAttributesA", "GetLastError", "GetModuleHandleA",
                  "GetProcAddress", "GetStdHandle", "GetTickCount", "GetVersionExA", "MoveFileA",
                  "MultiByteToWideChar", "QueryPerformanceCounter", "QueryPerformanceFrequency",
                  "SetConsoleCtrlHandler", "WideCharToMultiByte", "WriteFile"}
SUITE_C_RUNTIME = {"__getmainargs", "_errno", "_vsnprintf", "atoi", "calloc", "exp", "fclose", "ferror",
                   "fopen", "fread", "free", "malloc", "realloc", "memchr", "memcmp", "memcpy",
                   "memmove", "memset", "sqrt", "strerror", "strlen", "strtod", "strtol"}

# The Pentium's instructions, in objdump's Intel syntax: the 8086 to Pentium integer set
# (with CPUID, RDTSC, CMPXCHG8B) and the x87 set up to the 387. Everything the P6 and
# later added (CMOVcc, FCMOVcc, FCOMI/FUCOMI, long NOP, UD2, SYSENTER, FXSAVE, SSE...) is
# missing from it and fails the check.
PENTIUM = set("""
aaa aad aam aas adc add and arpl bound bsf bsr bswap bt btc btr bts call cbw cdq clc cld
cli clts cmc cmp cmps cmpsb cmpsd cmpsw cmpxchg cmpxchg8b cpuid cwd cwde daa das dec div
enter hlt idiv imul in inc ins insb insd insw int int3 into invd invlpg iret iretd ja jae
jb jbe jcxz je jecxz jg jge jl jle jmp jne jno jnp jns jo jp js lahf lar lcall lds lea
leave les lfs lgdt lgs lidt ljmp lldt lmsw lods lodsb lodsd lodsw loop loope loopne lret
lsl lss ltr mov movs movsb movsd movsw movsx movzx mul neg nop not or out outs outsb outsd
outsw pop popa popad popf popfd push pusha pushad pushf pushfd rcl rcr rdmsr rdtsc ret
retf rol ror rsm sahf sal sar sbb scas scasb scasd scasw seta setae setb setbe sete setg
setge setl setle setne setno setnp setns seto setp sets sgdt shl shld shr shrd sidt sldt
smsw stc std sti stos stosb stosd stosw str sub test verr verw fwait wait wbinvd wrmsr
xadd xchg xlat xlatb xor
f2xm1 fabs fadd faddp fbld fbstp fchs fclex fcom fcomp fcompp fcos fdecstp fdiv fdivp
fdivr fdivrp ffree fiadd ficom ficomp fidiv fidivr fild fimul fincstp finit fist fistp
fisub fisubr fld fld1 fldcw fldenv fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul fmulp
fnclex fninit fnop fnsave fnstcw fnstenv fnstsw fpatan fprem fprem1 fptan frndint frstor
fsave fscale fsin fsincos fsqrt fst fstcw fstenv fstp fstsw fsub fsubp fsubr fsubrp ftst
fucom fucomp fucompp fxam fxch fxtract fyl2x fyl2xp1
""".split())
# What the Pentium Pro added to it: conditional moves, the x87 conditional moves and
# comparisons into EFLAGS, and UD2.
P6_ADDITIONS = set("""
cmova cmovae cmovb cmovbe cmove cmovg cmovge cmovl cmovle cmovne cmovno cmovnp cmovns cmovo
cmovp cmovs fcmovb fcmovbe fcmove fcmovnb fcmovnbe fcmovne fcmovnu fcmovu fcomi fcomip fucomi
fucomip ud2
""".split())
# MMX (Pentium MMX, K6) and the 3DNow! set of the K6-2 (not the Athlon's additions).
MMX_3DNOW = set("""
emms movd movq packssdw packsswb packuswb paddb paddd paddsb paddsw paddusb paddusw paddw
pand pandn pcmpeqb pcmpeqd pcmpeqw pcmpgtb pcmpgtd pcmpgtw pmaddwd pmulhw pmullw por
pslld psllq psllw psrad psraw psrld psrlq psrlw psubb psubd psubsb psubsw psubusb psubusw
psubw punpckhbw punpckhdq punpckhwd punpcklbw punpckldq punpcklwd pxor
femms pavgusb pf2id pfacc pfadd pfcmpeq pfcmpge pfcmpgt pfmax pfmin pfmul pfrcp pfrcpit1
pfrcpit2 pfrsqit1 pfrsqrt pfsub pfsubr pi2fd pmulhrw prefetch prefetchw
""".split())
PREFIXES = {"rep", "repz", "repe", "repnz", "repne", "lock", "data16", "addr16",
            "cs", "ds", "es", "ss", "fs", "gs"}
# Registers of SSE and later; MMX registers outside the 3DNow! kernels.
SSE_REGISTER = re.compile(r"\b([xyz]mm\d+|k[0-7]|mxcsr)\b")
MMX_REGISTER = re.compile(r"\bmm\d\b")
# The code sections of an ELF file: start-up, dynamic linker stubs, the code.
ELF_CODE = {".init", ".plt", ".plt.got", ".plt.sec", ".text", ".fini"}
# Data the linker puts into .text: the constructor and destructor lists.
TEXT_DATA = {"CTOR_LIST__", "DTOR_LIST__"}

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
        if len(parts) == 3 and parts[1] in "tTW":
            names.add(parts[2].split("(")[0].lstrip("_"))
    return names


def symbol_addresses(nm, path):
    """Address of every defined symbol in path, by its name as the object file spells it."""
    addresses = {}
    for line in run(nm, "--defined-only", path).splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            addresses[parts[2]] = int(parts[0], 16)
    return addresses


def section_flags(objdump, path):
    """Each section's name with its flags line."""
    lines = run(objdump, "-h", path).splitlines()
    flags = {}
    for i, line in enumerate(lines):
        m = re.match(r"^\s+\d+\s+(\S+)\s+[0-9a-f]{8}\s", line)
        if m:
            flags[m.group(1)] = lines[i + 1] if i + 1 < len(lines) else ""
    return flags


def imported_functions(private, dll):
    """The functions the program imports from dll, from objdump -p's import tables."""
    m = re.search(r"DLL Name: %s\n\s+vma:.*?\n(.*?)(?:\n\s*\n|$)" % re.escape(dll), private,
                  re.S | re.I)
    return [] if m is None else [line.split()[-1] for line in m.group(1).splitlines() if line.strip()]


def words_at(objdump, path, address, count):
    """count little-endian 32-bit words from address, in whichever section holds them (the
    linker puts the constructor lists into .text, or into .rdata as Debian 13's does)."""
    dump = run(objdump, "-s", "--start-address=0x%x" % address,
               "--stop-address=0x%x" % (address + 4 * count), path)
    # Each line: address, up to four groups of eight hex digits (35 columns), the bytes as text.
    hexes = ""
    for line in dump.splitlines():
        m = re.match(r"^ ([0-9a-f]+) (.{1,35})", line)
        if m:
            hexes += m.group(2).replace(" ", "")
    raw = bytes.fromhex(hexes)
    return [int.from_bytes(raw[i:i + 4], "little") for i in range(0, len(raw), 4)]


def inspect_file(a):
    header = run(a.objdump, "-f", a.program)
    private = run(a.objdump, "-p", a.program)
    sections = run(a.objdump, "-h", a.program)
    check("file format pei-i386" in header, "PE32 file for i386")
    check(re.search(r"^Magic\s+010b\s+\(PE32\)", private, re.M) is not None, "optional header magic 010b (PE32)")
    if a.suite:
        check(re.search(r"^Subsystem\s+00000003\s+\(Windows CUI\)", private, re.M) is not None,
              "console subsystem")
    else:
        check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", private, re.M) is not None,
              "GUI subsystem: no console")
    for field in ("Subsystem", "OSystem"):
        major = re.search(r"^Major%sVersion\s+(\d+)$" % field, private, re.M)
        minor = re.search(r"^Minor%sVersion\s+(\d+)$" % field, private, re.M)
        found = "%s.%s" % (major.group(1) if major else "?", minor.group(1) if minor else "?")
        check(found == "4.0", "%s version 4.0, as Windows 98 requires: %s"
              % ("subsystem" if field == "Subsystem" else "system", found))
    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", private)})
    if a.suite:
        check(dlls == ["kernel32.dll", "msvcrt.dll"],
              "imports only from KERNEL32 and the C runtime: %s" % ", ".join(dlls))
    else:
        check(set(dlls) <= ALLOWED_DLLS and {"kernel32.dll", "user32.dll", "ddraw.dll"} <= set(dlls),
              "imports only from KERNEL32, USER32, DDRAW and the C runtime: %s" % ", ".join(dlls))
    check(re.search(r"Entry 0 00000000 00000000 Export Directory", private) is not None
          and "The Export Tables" not in private and ".edata" not in sections, "no exports")
    check(re.search(r"Entry 2 00000000 00000000 Resource Directory", private) is not None
          and ".rsrc" not in sections, "no resources")

    symbols = defined_symbols(a.nm, a.program, demangle=True)
    kernels = [k for k in KERNELS if k in symbols]
    has_probe = "Has3DNow" in symbols
    if a.suite:
        models = [k + "Model" for k in KERNELS if k.startswith("Kernel3DNow")]
        check(kernels == KERNELS and has_probe and all(m in symbols for m in models),
              "all four kernels, the 3DNow! models and the probe: found %s%s"
              % (", ".join(kernels) or "no kernel", ", Has3DNow" if has_probe else ""))
    else:
        check(kernels == [a.kernel], "one kernel, %s: found %s" % (a.kernel, kernels or "none"))
        with open(a.program, "rb") as f:
            data = f.read()
        texts = [t for t in REFUSAL_TEXTS if t in data]
        if a.gate:
            check(has_probe and len(texts) == 2, "the 3DNow! probe and both refusal texts present")
        else:
            check(not has_probe and not texts, "neither the 3DNow! probe nor the refusal text bytes present")

    # The program's own start-up, and nothing left that only the toolchain's would serve.
    entry = SUITE_ENTRY if a.suite else ENTRY
    addresses = symbol_addresses(a.nm, a.program)
    m = re.search(r"^start address 0x([0-9a-f]+)", header, re.M)
    check(m is not None and int(m.group(1), 16) == addresses.get("_" + entry),
          "entry point is the program's own start-up, %s" % entry)
    names = section_flags(a.objdump, a.program)
    check(re.search(r"Entry 9 00000000 00000000 Thread Storage Directory", private) is not None
          and ".tls" not in names, "no TLS directory (no thread-local data, no TLS callbacks)")
    check(".CRT" not in names, "no C runtime initialiser tables (.CRT)")
    if not a.suite:
        # The suite's start-up runs the constructor list (its __main); the programs have none.
        for lst in ("CTOR", "DTOR"):
            address = addresses.get("___%s_LIST__" % lst)
            words = [] if address is None else words_at(a.objdump, a.program, address, 2)
            check(words == [0xFFFFFFFF, 0], "%s list empty: no global %sstructors to run (words %s)"
                  % (lst.lower(), "con" if lst == "CTOR" else "de", " ".join("%08x" % w for w in words)))
    begin = addresses.get("___RUNTIME_PSEUDO_RELOC_LIST__")
    check(begin is not None and begin == addresses.get("___RUNTIME_PSEUDO_RELOC_LIST_END__"),
          "no pseudo-relocations for the runtime to apply")
    crt = imported_functions(private, "msvcrt.dll")
    if a.suite:
        kernel32 = imported_functions(private, "KERNEL32.dll")
        check(kernel32 and set(kernel32) <= SUITE_KERNEL32,
              "from KERNEL32 only functions of Windows 98: %s" % ", ".join(kernel32))
        check(crt and set(crt) <= SUITE_C_RUNTIME,
              "from the C runtime only functions of Windows 98's msvcrt.dll: %s" % ", ".join(crt))
    else:
        check(set(crt) <= C_RUNTIME_FUNCTIONS, "from the C runtime only plain library functions: %s"
              % (", ".join(crt) or "none"))


def instruction_problem(mnemonic, operands, in_3dnow_kernel, isa="pentium"):
    """Why the instruction would not run on a Pentium or a K6-2 (with isa "i686": a
    Pentium Pro), or None."""
    if SSE_REGISTER.search(operands):
        return "SSE or later registers"
    if mnemonic == "nop" and operands:
        return "long NOP (0F 1F)"
    if mnemonic in PENTIUM or (isa == "i686" and mnemonic in P6_ADDITIONS):
        return None
    if mnemonic in MMX_3DNOW:
        return None if in_3dnow_kernel else "MMX/3DNow! outside the 3DNow! kernels"
    return "not a Pentium Pro instruction" if isa == "i686" else "not a Pentium instruction"


def inspect_instructions(a):
    own = set()
    for path in a.own:
        own |= defined_symbols(a.nm, path)
    kernel_3dnow = {k for k in own if k.startswith("Kernel3DNow") and "Model" not in k}
    code = sorted(name for name, flags in section_flags(a.objdump, a.program).items() if "CODE" in flags)
    if a.elf:
        # ELF: the start-up's .init and .fini and the dynamic linker's .plt beside .text.
        check(".text" in code and set(code) <= ELF_CODE,
              "code in the usual ELF sections (code sections: %s)" % ", ".join(code))
    else:
        check(code == [".text"], "code only in .text (code sections: %s)" % ", ".join(code))
    listing = run(a.objdump, "-d", "-M", "intel", "--no-show-raw-insn",
                  *[arg for name in code for arg in ("-j", name)], a.program)
    function = None
    scanned = {}      # function -> instructions
    mnemonics = {}    # function -> set of mnemonics
    bad = {}          # function -> set of "mnemonic (why)"
    for line in listing.splitlines():
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m:
            function = m.group(1).lstrip("_")
            continue
        m = re.match(r"^\s+[0-9a-f]+:\t(.*)$", line)
        if not m or function is None or function in TEXT_DATA:
            continue
        words = m.group(1).split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        mnemonic, operands = (words[0], " ".join(words[1:])) if words else ("", "")
        scanned[function] = scanned.get(function, 0) + 1
        mnemonics.setdefault(function, set()).add(mnemonic)
        why = instruction_problem(mnemonic, operands, function in kernel_3dnow, a.isa)
        if why:
            bad.setdefault(function, set()).add("%s (%s)" % (mnemonic, why))
    total = sum(scanned.values())
    if a.elf:
        entry, main = "start", "main"
    else:
        entry, main = (SUITE_ENTRY, "main") if a.suite else (ENTRY, "WinMain@16")
    check(total > 0 and entry in scanned and main in scanned,
          "%d instructions in %d functions scanned, the start-up and %s among them"
          % (total, len(scanned), main))
    where = "a Pentium Pro (no MMX, no SSE)" if a.isa == "i686" else "a Pentium or a K6-2"
    check(not bad, "every instruction runs on %s; MMX/3DNow! only in the 3DNow! "
          "kernels%s" % (where, "".join("\n     %s: %s" % (f, ", ".join(sorted(s)))
                                        for f, s in sorted(bad.items()))))
    # What is not the program's own code: import thunks (one jump through the import
    # table) and alignment padding, or else whatever a library brought in.
    others = []
    for f in sorted(set(scanned) - own):
        kinds = mnemonics[f] - {"nop", "xchg"}
        kind = ("import thunk" if kinds <= {"jmp", "push"} and kinds else "padding" if not kinds
                else "%d instructions" % scanned[f])
        others.append("%s (%s)" % (f, kind))
    print("note: code not from the program's own objects: %s" % (", ".join(others) or "none"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["file", "instructions"])
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--kernel", choices=KERNELS)
    ap.add_argument("--gate", type=int, choices=[0, 1])
    ap.add_argument("--own", nargs="*", default=[])
    ap.add_argument("--suite", action="store_true", help="the file is bench-suite.exe")
    ap.add_argument("--elf", action="store_true", help="a 32-bit Linux ELF file (instructions only)")
    ap.add_argument("--isa", choices=["pentium", "i686"], default="pentium",
                    help="the processor every instruction must run on (default: pentium)")
    a = ap.parse_args()
    if a.mode == "file":
        inspect_file(a)
    else:
        inspect_instructions(a)
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
