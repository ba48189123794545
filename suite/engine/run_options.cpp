// The programs a run's settings select.
#include "run_options.h"

// Kernel-major order, for example kernel 0 on regions 0 and 1, then kernel 1; the result is empty
// when no kernel or no region is selected.
std::vector<ProgramPick> SelectedPrograms(const Options& options) {
    std::vector<ProgramPick> selected;
    for (int kernel = 0; kernel < kKernelCount; ++kernel) {
        for (int region = 0; region < kRegionCount; ++region) {
            if (options.kernels[kernel] && options.regions[region]) selected.push_back({kernel, region});
        }
    }
    return selected;
}
