// m rounded to single precision, as the x87 kernels' 32-bit slot holds it, read back as
// an unsigned bit pattern for the escape test.
#pragma once

#include <cstdint>
#include <cstring>

static inline uint32_t SingleBits(double m) {
    const float single = static_cast<float>(m);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}
