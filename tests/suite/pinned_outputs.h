// What bench-suite writes on every system, pinned: the iterations each program's kernel
// executes and the bytes of each PNG file (FNV-1a, 64 bits, of the whole file). The
// suite's tests on Linux check the Linux program against this table, and the Windows tests
// (tests/windows/check-suite.py, which reads the entries of this file as text) check
// bench-suite.exe: so the two programs agree with each other whenever both pass. The
// counts are also checked against the reference kernels' passes, and the pictures the
// PNG files hold against the reference pictures.
//
// One entry a line, {"name", value}: the Windows test parses exactly that form.
#pragma once

#include <cstdint>

struct PinnedIterations {
    const char* program;
    int64_t iterations;
};

constexpr PinnedIterations kPinnedIterations[] = {
    {"bench-x87a-detail", 335624633},
    {"bench-x87a-whole", 124746207},
    {"bench-x87b-detail", 335622959},
    {"bench-x87b-whole", 124746011},
    {"bench-3dnow-scalar-detail", 335624821},
    {"bench-3dnow-scalar-whole", 124787359},
    {"bench-3dnow-packed-detail", 335634551},
    {"bench-3dnow-packed-whole", 124759865},
};

// The pictures of the programs, and per region the pixels where the kernels of one
// precision differ (the 3DNow! pair drawn by the kernels or by their models alike).
struct PinnedPng {
    const char* file;
    uint64_t fnv1a;
};

constexpr PinnedPng kPinnedPngs[] = {
    {"x87a-detail.png", 0xd4105a5bfd47655aull},
    {"x87a-whole.png", 0x72053f7c4e5982e4ull},
    {"x87b-detail.png", 0x4e5ca701cfde0b96ull},
    {"x87b-whole.png", 0x061c04de08c3383bull},
    {"3dnow-scalar-detail.png", 0xd5c89896b6ff1832ull},
    {"3dnow-scalar-whole.png", 0x1f91475d28cf6a97ull},
    {"3dnow-packed-detail.png", 0x202ab036efc812cbull},
    {"3dnow-packed-whole.png", 0x4a0bfaaec6509d0full},
    {"x87-diff-detail.png", 0x151a8ddd44bcf7c0ull},
    {"x87-diff-whole.png", 0xa960c9781308c4ecull},
    {"3dnow-diff-detail.png", 0x6a2956410c9335a5ull},
    {"3dnow-diff-whole.png", 0xc7a0d6d349687b2eull},
};
