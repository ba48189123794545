// A kernel for the driver's tests: fast, and it records that the render ran. Included
// ahead of render_region.cpp, which the tests build with BENCH_KERNEL=FakeKernel.
#pragma once

#include "escape_kernel.h"

extern "C" EscapeKernel FakeKernel;

// Kernel calls since the last reset.
extern long g_fake_kernel_calls;
