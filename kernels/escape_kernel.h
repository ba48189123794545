// The escape-time kernel contract shared by all four kernels.
//
// A kernel iterates z <- z*z - c from z = c = (x, y) and returns the budget that was left
// when the orbit escaped (0 when it did not escape within max_iter passes). The escape
// test looks at the previous pass's |z|^2, rounded to single precision, as an unsigned
// bit pattern: above 0x40800000 (4.0) counts as escaped, so 4.0 itself does not, and
// infinities and NaNs do. max_iter must be at least 1.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t (*EscapeKernelPtr)(float x, float y, int32_t max_iter);
typedef int32_t EscapeKernel(float x, float y, int32_t max_iter);

// x87, binary64 arithmetic (precision control at 53 bits).
//   KernelX87A: new zr = zr^2 - (zi^2 + x)
//   KernelX87B: new zr = (zr^2 - x) - zi^2
// Both: new zi = (zr*zi + zr*zi) - y.
EscapeKernel KernelX87A;
EscapeKernel KernelX87B;

// Portable C++ forms with the same operation order, in binary64.
EscapeKernel KernelX87APortable;
EscapeKernel KernelX87BPortable;

// 3DNow!, binary32 arithmetic. Only built for x86 with assembly kernels, and only ever
// called after the processor probe has said yes.
//   Kernel3DNowScalar: new zr = (zr^2 - x) - zi^2
//   Kernel3DNowPacked: new zr = (zr^2 - zi^2) - x
EscapeKernel Kernel3DNowScalar;
EscapeKernel Kernel3DNowPacked;

// Models of the 3DNow! kernels' arithmetic in plain C++: each PFMUL, PFADD, PFSUB and
// PFACC result rounded to nearest binary32, results below the smallest normal flushed to
// zero, overflow saturated to the largest normal. They run on any processor.
EscapeKernel Kernel3DNowScalarModel;
EscapeKernel Kernel3DNowPackedModel;

}  // extern "C"

// Escape threshold: the bit pattern of 4.0f. It is also the starting value of m_prev.
constexpr uint32_t kEscapeBits = 0x40800000u;
