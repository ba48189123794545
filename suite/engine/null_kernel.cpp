// A kernel that does nothing: the sweep timed with it gives the cost of everything around
// the kernel calls (fitting, point arithmetic, the calls themselves, the pixel writes).
// It lives in a file of its own so that the compiler cannot inline it into the sweep.
#include "null_kernel.h"

extern "C" int32_t KernelNothing(float, float, int32_t) { return 0; }
