// The kernels, the regions and the programs' names.
#include "catalogue.h"

#include <cstring>

#include "bench_version.h"

const char kSuiteVersion[] = BENCH_VERSION;

const KernelName kKernelNames[kKernelCount] = {
    {"x87a", "KernelX87A", "KernelX87APortable", false},
    {"x87b", "KernelX87B", "KernelX87BPortable", false},
    {"3dnow-scalar", "Kernel3DNowScalar", "Kernel3DNowScalarModel", true},
    {"3dnow-packed", "Kernel3DNowPacked", "Kernel3DNowPackedModel", true},
};

const RegionName kRegionNames[kRegionCount] = {
    {"detail", "kRegionDetail", kRegionDetail},
    {"whole", "kRegionWhole", kRegionWhole},
};

// kernel and region index the two tables directly, so they must lie in 0..kKernelCount-1 and
// 0..kRegionCount-1; for example, (2, 1) gives "bench-3dnow-scalar-whole".
std::string ProgramName(int kernel, int region) {
    return std::string("bench-") + kKernelNames[kernel].short_name + "-" +
           kRegionNames[region].short_name;
}

std::string ReferenceWords(int kernel) {
    // is_3dnow picks the words: the 3DNow! kernels are named after their binary32 model, the x87
    // ones after their portable C++ form.
    return std::string(kKernelNames[kernel].is_3dnow ? "the binary32 model of " : "the portable C++ form of ") +
           kKernelNames[kernel].short_name;
}

void ProgramParts(const std::string& program, int* kernel, int* region) {
    *kernel = *region = -1;
    // "bench-" KERNEL "-" REGION, read in place: merge reads this for every program of
    // thousands of files.
    static const char kPrefix[] = "bench-";
    // A name without the "bench-" prefix leaves both outputs at -1.
    if (program.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return;
    for (int k = 0; k < kKernelCount; ++k) {
        const size_t at = sizeof kPrefix - 1;
        const size_t size = std::strlen(kKernelNames[k].short_name);
        // The size test stops program[at + size] from reading past the end before the '-' after
        // the kernel name is checked.
        if (program.compare(at, size, kKernelNames[k].short_name) != 0 || program.size() <= at + size ||
            program[at + size] != '-')
            continue;
        for (int g = 0; g < kRegionCount; ++g) {
            // Comparing to npos takes the whole rest of the name, so the region must end it
            // exactly: "bench-x87a-detailed" matches no region.
            if (program.compare(at + size + 1, std::string::npos, kRegionNames[g].short_name) == 0) {
                *kernel = k;
                *region = g;
            }
        }
    }
}
