// The kernels the tests exercise, with the reference each one must match bit for bit.
#pragma once

#include <vector>

#include "escape_kernel.h"

struct NamedKernel {
    const char* name;
    EscapeKernelPtr kernel;
    EscapeKernelPtr reference;  // the portable form or model with the same arithmetic
    bool assembly;
};

// Every kernel that runs on this build and processor: the portable forms and models
// always, the assembly kernels where they were built.
inline std::vector<NamedKernel> RunnableKernels() {
    std::vector<NamedKernel> kernels = {
        {"KernelX87APortable", KernelX87APortable, KernelX87APortable, false},
        {"KernelX87BPortable", KernelX87BPortable, KernelX87BPortable, false},
        {"Kernel3DNowScalarModel", Kernel3DNowScalarModel, Kernel3DNowScalarModel, false},
        {"Kernel3DNowPackedModel", Kernel3DNowPackedModel, Kernel3DNowPackedModel, false},
    };
#if !defined(BENCH_PORTABLE_KERNELS)
    kernels.push_back({"KernelX87A", KernelX87A, KernelX87APortable, true});
    kernels.push_back({"KernelX87B", KernelX87B, KernelX87BPortable, true});
#endif
    return kernels;
}
