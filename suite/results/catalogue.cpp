// The kernels, the regions and the programs' names.
#include "catalogue.h"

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

std::string ProgramName(int kernel, int region) {
    return std::string("bench-") + kKernelNames[kernel].short_name + "-" +
           kRegionNames[region].short_name;
}

std::string ReferenceWords(int kernel) {
    return std::string(kKernelNames[kernel].is_3dnow ? "the binary32 model of " : "the portable C++ form of ") +
           kKernelNames[kernel].short_name;
}

void ProgramParts(const std::string& program, int* kernel, int* region) {
    *kernel = *region = -1;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            if (ProgramName(k, g) == program) {
                *kernel = k;
                *region = g;
            }
        }
    }
}
