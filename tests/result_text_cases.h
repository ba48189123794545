// Tick readings and the number field the result text must show for them: a six-wide
// field with three decimals that grows as needed. The tick difference is unsigned, so a
// wrap of the counter is harmless. Two values lie a few 1e-11 either side of a rounding
// tie in the third decimal, which only a formatter that converts the binary64 value
// exactly enough gets right.
#pragma once

#include <windows.h>

struct ResultTextCase {
    DWORD t0, t1;
    const char* number;
};

inline constexpr ResultTextCase kResultTextCases[] = {
    {5000, 5000, " 0.000"},
    {0, 1, " 0.001"},
    {100, 1334, " 1.234"},
    {0, 9999, " 9.999"},
    {0, 10000, "10.000"},
    {7, 12352, "12.345"},
    {0, 99999, "99.999"},
    {0, 100000, "100.000"},
    {0, 1234567, "1234.567"},
    {0xFFFFFF00u, 0x00000100u, " 0.512"},
    {0, 10526880, "10526.880"},  // 10526.8804999999702
    {0, 10526881, "10526.882"},  // 10526.8815000000177
    {1, 0, "4294967.499"},       // the longest elapsed time: 0xFFFFFFFF ms
};
