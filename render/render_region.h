// RenderRegion draws a region with the kernel the program was built with
// (render_region.cpp, compiled with BENCH_KERNEL naming it). Precondition: the primary
// surface is locked and g_ddsd holds what the lock returned. Always returns 1.
#pragma once

#include <cstdint>

int RenderRegion(float x0, float x1, float y0, float y1, int32_t max_iter);
