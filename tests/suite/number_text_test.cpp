// Numbers as text: FormatNumber writes exactly what printf writes, on values of every
// magnitude, on values next to a tie of the last digit, and on those it leaves to printf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "system.h"

namespace {

std::string Printf(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

const char* const kFormats[] = {"%.0f", "%.1f", "%.3f", "%.4f", "%.6f", "%.9f",
                                "%.1g", "%.3g", "%.6g", "%.9g", "%.17g", "%5.2f"};

TEST(SuiteNumberText, EveryValueAsPrintfWritesIt) {
    // Spread over magnitudes from 1e-12 to 1e16, both signs, from a fixed seed.
    uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    int differ = 0;
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = std::pow(10.0, -12 + 28 * next());
        const double value = (i % 7 == 0 ? -1 : 1) * magnitude;
        for (const char* format : kFormats) {
            if (FormatNumber(format, value) != Printf(format, value) && ++differ <= 10)
                ADD_FAILURE() << format << " of " << Printf("%.17g", value) << ": " << FormatNumber(format, value)
                              << " where printf writes " << Printf(format, value);
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(SuiteNumberText, EdgesAsPrintfWritesThem) {
    const double values[] = {
        0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, 1.0005, 2.675, 1.005, 0.0005, 0.00015,
        9.5, 99.5, 999.9995, 9.9999999996, 99999.99995, 0.99999999996, 1e-4, 9.99999e-5,
        0.000999999999999, 0.001, 0.0010000000000000002, 123456789.0, 123456789.5, 999999999.5,
        1e9, 1e15, 1099511627776.0, 1099511627775.5, 4503599627370497.0, 1e300, -1e-300,
        INFINITY, -INFINITY, NAN, 22.8, 13.6, 1.3, 0.738, 1.355, 335624633.0, 0.0079365079365};
    for (double value : values) {
        for (const char* format : kFormats)
            EXPECT_EQ(FormatNumber(format, value), Printf(format, value)) << format << " of " << Printf("%.17g", value);
    }
    // Next to a tie of the last digit, on either side: one ulp away.
    for (double tie : {0.0005, 1.0005, 2.5, 0.125, 123.4565, 1234567.85}) {
        for (double value : {std::nextafter(tie, 0.0), tie, std::nextafter(tie, 10.0)}) {
            for (const char* format : kFormats)
                EXPECT_EQ(FormatNumber(format, value), Printf(format, value)) << format << " of " << Printf("%.17g", value);
        }
    }
}

}  // namespace
