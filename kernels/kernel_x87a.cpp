// KernelX87A in portable C++: the same operation order as the assembly, in binary64.
#include "escape_kernel.h"

#include "single_bits.h"

extern "C" int32_t KernelX87APortable(float x, float y, int32_t max_iter) {
    const double cx = x, cy = y;
    double zr = cx, zi = cy;
    // Starting at the limit lets the test at the loop's top pass on the first step, since it needs
    // strictly greater.
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const double zi2 = zi * zi;
        const double zr2 = zr * zr;
        const double zizr = zi * zr;
        // Tests the previous step's magnitude, so an escape is seen one step late: a c already
        // outside returns max_iter - 1 on the second pass.
        if (m_prev > kEscapeBits) return budget;
        const uint32_t m = SingleBits(zr2 + zi2);
        zr = zr2 - (zi2 + cx);
        --budget;
        zi = (zizr + zizr) - cy;
        m_prev = m;
        // A run out budget returns 0 even if the magnitude just computed escaped.
        if (budget == 0) return 0;
    }
}

#if defined(BENCH_PORTABLE_KERNELS)
extern "C" int32_t KernelX87A(float x, float y, int32_t max_iter)
    __attribute__((alias("KernelX87APortable")));
#endif
