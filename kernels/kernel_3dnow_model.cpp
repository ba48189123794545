// Models of the 3DNow! kernels' arithmetic, for processors without 3DNow! and as the
// reference the assembly is checked against.
//
// PFMUL, PFADD and PFSUB (and each lane of PFACC) round the exact result to nearest
// binary32. 3DNow! has no denormals, infinities or NaNs: a result below the smallest
// normal becomes zero (keeping its sign), an overflowing one the largest normal, and a
// denormal operand counts as zero. Forming the operation in binary64 first and rounding
// once to binary32 gives the correctly rounded single result for a sum, a difference or a
// product of two singles.
#include "escape_kernel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

static inline float Operand(float a) {
    return std::fabs(a) < FLT_MIN ? std::copysign(0.0f, a) : a;
}

static inline float Result(double exact) {
    const float r = static_cast<float>(exact);
    if (std::isinf(r)) return std::copysign(FLT_MAX, r);
    if (std::fabs(r) < FLT_MIN) return std::copysign(0.0f, r);
    return r;
}

static inline float PfMul(float a, float b) {
    return Result(static_cast<double>(Operand(a)) * static_cast<double>(Operand(b)));
}
static inline float PfAdd(float a, float b) {
    return Result(static_cast<double>(Operand(a)) + static_cast<double>(Operand(b)));
}
static inline float PfSub(float a, float b) {
    return Result(static_cast<double>(Operand(a)) - static_cast<double>(Operand(b)));
}

static inline uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// One value per register, lane 0 only.
extern "C" int32_t Kernel3DNowScalarModel(float x, float y, int32_t max_iter) {
    float zr = x, zi = y;
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const float zr2 = PfMul(zr, zr);
        const float zizr = PfMul(zi, zr);
        const bool escaped = m_prev > kEscapeBits;
        const float re = PfSub(zr2, x);
        const float zi2 = PfMul(zi, zi);
        const float twice = PfAdd(zizr, zizr);
        if (escaped) return budget;
        const float m = PfAdd(zr2, zi2);
        --budget;
        zi = PfSub(twice, y);
        m_prev = Bits(m);
        zr = PfSub(re, zi2);
        if (budget == 0) return 0;
    }
}

// Complex values as (real, imaginary) lane pairs. PFACC of sq = (zr2, zi2) with
// (zr2, -zi2) gives m = zr2 + zi2 in lane 0 and zr2 + (-zi2) in lane 1.
extern "C" int32_t Kernel3DNowPackedModel(float x, float y, int32_t max_iter) {
    float zr = x, zi = y;
    uint32_t m_prev = kEscapeBits;
    int32_t budget = max_iter;
    for (;;) {
        const bool escaped = m_prev > kEscapeBits;
        const float zr2 = PfMul(zr, zr);
        const float zi2 = PfMul(zi, zi);
        if (escaped) return budget;
        const float cross = PfMul(zr, zi);
        const float m = PfAdd(zr2, zi2);
        const float diff = PfAdd(zr2, -zi2);
        --budget;
        m_prev = Bits(m);
        const float twice = PfAdd(cross, cross);
        zr = PfSub(diff, x);
        zi = PfSub(twice, y);
        if (budget == 0) return 0;
    }
}
