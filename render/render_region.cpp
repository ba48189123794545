/*
 * Instantiates SweepRegion with the kernel BENCH_KERNEL names, once per program build.
 */
#include "render_region.h"

#include "sweep.h"

#if !defined(BENCH_KERNEL)
#error "BENCH_KERNEL names the kernel this program draws with"
#endif

int RenderRegion(float x0, float x1, float y0, float y1, int32_t max_iter) {
    return SweepRegion<BENCH_KERNEL>(x0, x1, y0, y1, max_iter);
}
