#include <cstdio>

#include "driver.h"

const char kWindowName[] = "Kalvorine";

// Code page 932 bytes: 結果 / 実行時間.
const char kResultCaption[] = "\x8c\x8b\x89\xca";
const char kResultFormat[] = "\x8e\xc0\x8d\x73\x8e\x9e\x8a\xd4   %6.3fs    \n";

void FormatResult(char* text, size_t size, DWORD t0, DWORD t1) {
    const DWORD elapsed = t1 - t0;
    // 0.001 as the single-precision constant (0.0010000000475), the product formed in
    // double precision. The constant is a float variable: a float literal may carry excess
    // precision on the x87, where it would be 0.001 itself.
    const float millisecond = 0.001f;
    const double seconds = static_cast<double>(elapsed) * static_cast<double>(millisecond);
#ifdef _WIN32
    // The C runtime's own formatter (msvcrt.dll). snprintf would link in mingw-w64's
    // formatter, whose code needs a processor newer than the Pentium. _snprintf leaves the
    // text unterminated only when it does not fit.
    _snprintf(text, size, kResultFormat, seconds);
    text[size - 1] = '\0';
#else
    std::snprintf(text, size, kResultFormat, seconds);
#endif
}
