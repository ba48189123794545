// KernelX87B in portable C++: the same operation order as the assembly, in binary64.
#include "escape_kernel.h"

#include "single_bits.h"

extern "C" int32_t KernelX87BPortable(float x, float y, int32_t max_iter) {
    const double cx = x, cy = y;
    double zr = cx, zi = cy;
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const double zr2 = zr * zr;
        const double zi2 = zi * zi;
        // Subtracting cx before zi2, where KernelX87A computes zr2 - (zi2 + cx), can round
        // differently, so the two kernels can disagree near the boundary.
        const double re = zr2 - cx;
        const double zizr = zi * zr;
        const double m = zr2 + zi2;
        zr = re - zi2;
        const double twice = zizr + zizr;
        // Sits in the middle of the update but still tests the previous step's magnitude, as
        // KernelX87A does.
        if (m_prev > kEscapeBits) return budget;
        zi = twice - cy;
        // For non-negative singles the unsigned bit patterns order like the values, so the test
        // compares magnitudes.
        m_prev = SingleBits(m);
        --budget;
        if (budget == 0) return 0;
    }
}

#if defined(BENCH_PORTABLE_KERNELS)
extern "C" int32_t KernelX87B(float x, float y, int32_t max_iter)
    __attribute__((alias("KernelX87BPortable")));
#endif
