// A wrong x87b kernel for a test build of bench-suite (the runner compiled with
// KernelX87B=WrongKernelX87B): right everywhere but at one call of each process, the pixel
// near the middle of the first picture it draws, where it returns one pass more or less.
// The suite must then report the picture as differing from its reference.
#include "escape_kernel.h"

// 240 rows of 640 pixels and 320 more: the middle of a 640 x 480 picture drawn row by row.
constexpr long kWrongCall = 240L * 640 + 320;

static long g_calls = 0;

extern "C" int32_t WrongKernelX87B(float x, float y, int32_t max_iter) {
    const int32_t right = KernelX87BPortable(x, y, max_iter);
    if (++g_calls != kWrongCall) return right;
    return right > 0 ? right - 1 : 1;
}
