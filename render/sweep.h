// The region sweep: fits a region to the 640 x 480 screen, anchored at the top-left
// corner, and draws it column by column straight into the locked surface that g_ddsd
// describes, one kernel call per pixel.
//
// The kernel is a template argument, so every instantiation calls its kernel directly;
// a program instantiates it once, for the kernel it was built with.
#pragma once

#include "display_state.h"
#include "escape_kernel.h"
#include "region.h"

// Write cursor of the sweep: set at the top of each column, advanced after each pixel.
extern unsigned char* g_pixel;

template <EscapeKernel Kernel>
int SweepRegion(float x0, float x1, float y0, float y1, int32_t max_iter) {
    // Fitting. dx stays in double precision; dy and f are rounded to single.
    const double dx = static_cast<double>(x1) - static_cast<double>(x0);
    const float dy = y1 - y0;
    const float f = dy * static_cast<float>(kScreenWidth - 1);
    const double wide = dx * (kScreenHeight - 1);
    int32_t last_col, last_row;
    if (wide > static_cast<double>(f)) {
        // Wider than the screen's shape: all columns, rows to match.
        last_col = kScreenWidth - 1;
        last_row = static_cast<int32_t>(static_cast<double>(f) / dx + 0.5);
    } else {
        last_row = kScreenHeight - 1;
        last_col = static_cast<int32_t>(wide / static_cast<double>(dy) + 0.5);
    }
    const float stepx = static_cast<float>(dx / last_col);
    const float stepy = static_cast<float>(static_cast<double>(dy) / last_row);
    if (last_col < 0) return 1;

    // Traversal, columns outermost; row 0 is the top edge y1.
    unsigned char* const first = static_cast<unsigned char*>(g_ddsd.lpSurface);
    const long pitch = g_ddsd.lPitch;
    for (int32_t i = 0; i <= last_col; ++i) {
        const float x = static_cast<float>(static_cast<double>(x0) +
                                           i * static_cast<double>(stepx));
        const int bytes_per_pixel = g_is24bpp ? 3 : 4;
        g_pixel = first + i * bytes_per_pixel;
        for (int32_t j = 0; j <= last_row; ++j) {
            const float y = static_cast<float>(static_cast<double>(y1) -
                                               j * static_cast<double>(stepy));
            const unsigned h = static_cast<unsigned>(Kernel(x, y, max_iter)) & 0xFFu;
            g_pixel[0] = static_cast<unsigned char>(h);
            g_pixel[1] = static_cast<unsigned char>(h << 4);
            g_pixel[2] = static_cast<unsigned char>(h >> 4);
            g_pixel += pitch;
        }
    }
    return 1;
}
