// The kernels the tests exercise, with the reference each one must match bit for bit.
#pragma once

#include <vector>

#include "escape_kernel.h"
#if defined(BENCH_HAS_3DNOW_KERNELS)
#include "has3dnow.h"
#endif

struct NamedKernel {
    const char* name;
    EscapeKernelPtr kernel;
    EscapeKernelPtr reference;  // the portable form or model with the same arithmetic
    bool assembly;
};

// Every kernel that runs on this build and processor: the portable forms and models
// always, the assembly kernels where they were built, the 3DNow! ones only where the
// processor says it has 3DNow! (an emulated one, in the tests).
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
#if defined(BENCH_HAS_3DNOW_KERNELS)
    if (Has3DNow()) {
        kernels.push_back({"Kernel3DNowScalar", Kernel3DNowScalar, Kernel3DNowScalarModel, true});
        kernels.push_back({"Kernel3DNowPacked", Kernel3DNowPacked, Kernel3DNowPackedModel, true});
    }
#endif
    return kernels;
}
