// Numbers as text, as the C library's printf writes them with "%.Nf" and "%.Ng", but
// without going through printf for the common case: a merge of thousands of results
// writes millions of figures, and printf's exact conversion is most of its time. The
// value is scaled by an exact power of ten and rounded in double precision; within a
// hundredth of a tie the scaled value's rounding error is found exactly (where doubles
// are computed in double precision) and decides. Where even that cannot tell (an exact
// tie), where the scaled value is too large for the check to hold, and for whatever else
// (exponent forms, infinities), printf writes it.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "system.h"

namespace {

// 10^0 .. 10^15: exact doubles.
const double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The rounding error of magnitude * power, the product computed in double precision:
// exactly (the product plus it is the exact one), by Dekker's product with Veltkamp's
// splitting of each factor into halves of 26 bits. Sets *error and returns true only where
// doubles are computed in double precision and the product is far from overflow.
bool ProductError(double magnitude, double power, double product, double* error) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    const double split = 134217729.0;  // 2^27 + 1
    double t = split * magnitude;
    const double a_high = t - (t - magnitude), a_low = magnitude - a_high;
    t = split * power;
    const double b_high = t - (t - power), b_low = power - b_high;
    *error = ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low;
    return true;
#else
    (void)magnitude;
    (void)power;
    (void)product;
    (void)error;
    return false;
#endif
}

// Below 2^40 a double's error is below 2^-12 (1 / 4096) of a unit.
const double kFastLimit = 1099511627776.0;  // 2^40

// magnitude * power (a power of ten, exact) rounded to a whole number, as the exact
// product would be; false where that cannot be told here, and where the product reaches
// kFastLimit.
bool RoundedSafely(double magnitude, double power, uint64_t* whole) {
    const double scaled = magnitude * power;
    if (!(scaled < kFastLimit)) return false;
    // Cut toward zero, the floor of a positive value (no call to the C library's floor).
    const int64_t below = static_cast<int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(below);  // exact below 2^52
    bool up = fraction > 0.5;
    if (fraction > 0.49 && fraction < 0.51) {
        // Near a tie: fraction - 0.5 is exact there, and its sum with the product's error
        // has the sign of the exact product's distance from the tie (zero only on it).
        double error = 0;
        if (!ProductError(magnitude, power, scaled, &error)) return false;
        const double beyond = (fraction - 0.5) + error;
        if (beyond == 0) return false;
        up = beyond > 0;
    }
    *whole = static_cast<uint64_t>(below) + (up ? 1 : 0);
    return true;
}

// "00", "01", ... "99": two digits per division.
struct TwoDigits {
    char of[200];
    constexpr TwoDigits() : of() {
        for (int i = 0; i < 100; ++i) {
            of[2 * i] = static_cast<char>('0' + i / 10);
            of[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr TwoDigits kTwoDigits{};

// The decimal digits of `whole`, at least `count` of them (zeros in front), written
// backwards from `end`; returns where they begin.
char* Digits(uint64_t whole, int count, char* end) {
    char* at = end;
    while (whole >= 100) {
        at -= 2;
        std::memcpy(at, kTwoDigits.of + 2 * (whole % 100), 2);
        whole /= 100;
        count -= 2;
    }
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
        --count;
    } while (whole || count > 0);
    return at;
}

// "%.Nf"; false where printf must write it.
bool Fixed(double value, int decimals, std::string* out) {
    if (decimals < 0 || decimals > 9 || !(std::fabs(value) < kFastLimit)) return false;
    uint64_t whole = 0;
    if (!RoundedSafely(std::fabs(value), kPowersOfTen[decimals], &whole)) return false;
    // Sign, up to 13 whole digits, the point and up to 9 decimals.
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* first = Digits(whole, decimals + 1, end);
    if (decimals > 0) {
        // The whole digits move one place to the front, making room for the point.
        char* const point = end - decimals;
        std::memmove(first - 1, first, static_cast<size_t>(point - first));
        --first;
        point[-1] = '.';
    }
    if (std::signbit(value)) *--first = '-';
    out->append(first, end);
    return true;
}

// "%.Ng" where it writes no exponent; false where printf must write it.
bool Significant(double value, int precision, std::string* out) {
    if (precision < 1 || precision > 9) return false;
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        *out = std::signbit(value) ? "-0" : "0";
        return true;
    }
    // The power of ten of the first digit, 10^exponent <= magnitude < 10^(exponent + 1),
    // for the plain forms only (exponents from -4 to precision - 1).
    int exponent = -5;
    for (int e = precision - 1; e >= -4; --e) {
        const bool at_least = e >= 0 ? magnitude >= kPowersOfTen[e] : magnitude * kPowersOfTen[-e] >= 1;
        if (at_least) {
            exponent = e;
            break;
        }
    }
    if (exponent < -4 || magnitude >= kPowersOfTen[precision]) return false;
    const int shift = precision - 1 - exponent;  // 0 .. precision + 3
    uint64_t whole = 0;
    if (!RoundedSafely(magnitude, kPowersOfTen[shift], &whole)) return false;
    // Rounding up to the next power of ten, or a power placed on the wrong side by an
    // inexact 10^-k: printf decides.
    if (whole < static_cast<uint64_t>(kPowersOfTen[precision - 1]) ||
        whole >= static_cast<uint64_t>(kPowersOfTen[precision]))
        return false;
    char digits[16];
    Digits(whole, precision, digits + precision);
    // As %g: no zeros at the end of a fraction, and no point without one.
    int used = precision;
    const int whole_digits = exponent >= 0 ? exponent + 1 : 0;
    while (used > whole_digits && digits[used - 1] == '0') --used;
    char text[32];
    int n = 0;
    if (std::signbit(value)) text[n++] = '-';
    if (exponent >= 0) {
        for (int i = 0; i < whole_digits; ++i) text[n++] = digits[i];
        if (used > whole_digits) text[n++] = '.';
        for (int i = whole_digits; i < used; ++i) text[n++] = digits[i];
    } else {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) text[n++] = '0';
        for (int i = 0; i < used; ++i) text[n++] = digits[i];
    }
    out->append(text, static_cast<size_t>(n));
    return true;
}

}  // namespace

std::string FormatNumber(const char* format, double value) {
    // Only "%.Nf" and "%.Ng" with one digit N are taken here. One text is returned on every
    // path, so that it is made in place and not copied.
    std::string out;
    const bool taken = format[0] == '%' && format[1] == '.' && format[2] >= '0' && format[2] <= '9' &&
                       (format[3] == 'f' || format[3] == 'g') && format[4] == '\0';
    const int digits = taken ? format[2] - '0' : 0;
    if (!(taken && format[3] == 'f' && Fixed(value, digits, &out)) &&
        !(taken && format[3] == 'g' && Significant(value, digits, &out)))
        out = Format(format, value);
    return out;
}
