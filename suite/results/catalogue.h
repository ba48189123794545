// What the suite times: the four kernels, the two regions, the programs they make, and the
// suite's version.
#pragma once

#include <string>

#include "escape_kernel.h"
#include "region.h"

// The four kernels, in the order the table lists them. The two of one precision sit next
// to each other: x87 (0, 1) and 3DNow! (2, 3).
constexpr int kKernelCount = 4;
// Every output people read names a kernel by its short name, as --kernels takes it; the
// names in code are for the result file, which programs read.
struct KernelName {
    const char* short_name;      // the program's name without "bench-" and the region
    const char* kernel;          // the kernel's name in code (the result file's "kernel")
    const char* reference;       // the kernel in code whose picture this one must match
    bool is_3dnow;
};
extern const KernelName kKernelNames[kKernelCount];

constexpr int kRegionCount = 2;
struct RegionName {
    const char* short_name;  // "detail", "whole": what --regions takes and outputs show
    const char* name;        // "kRegionDetail", "kRegionWhole": the result file's "region"
    Region region;
};
extern const RegionName kRegionNames[kRegionCount];

// "bench-x87a-detail".
std::string ProgramName(int kernel, int region);
// What draws a kernel's reference picture, in words: "the portable C++ form of x87a",
// "the binary32 model of 3dnow-packed".
std::string ReferenceWords(int kernel);
// The program's kernel and region, or -1 for a name this version does not know.
void ProgramParts(const std::string& program, int* kernel, int* region);

// The suite's version: the project's, with the commit of a build from a checkout
// ("1.0.0+g3163d04"). Shown by --version and recorded in every result file.
extern const char kSuiteVersion[];
