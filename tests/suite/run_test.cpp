// The runner's schedule of the timed runs, called without timing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "run.h"

namespace {

// Every round times every item once; the same seed gives the same order, another seed
// another; the sequential order keeps each item's runs together.
TEST(SuiteStats, RoundsShuffledBySeed) {
    const std::vector<int> a = RunSchedule(6, 8, 12345, true);
    ASSERT_EQ(a.size(), 48u);
    for (int round = 0; round < 8; ++round) {
        std::vector<int> items(a.begin() + 6 * round, a.begin() + 6 * round + 6);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3, 4, 5})) << round;
    }
    EXPECT_EQ(RunSchedule(6, 8, 12345, true), a);
    EXPECT_NE(RunSchedule(6, 8, 12346, true), a);
    // The rounds differ from one another: the order is drawn anew each round.
    EXPECT_NE(std::vector<int>(a.begin(), a.begin() + 6), std::vector<int>(a.begin() + 6, a.begin() + 12));
    // Over many rounds every item comes first about equally often.
    const std::vector<int> many = RunSchedule(4, 4000, 7, true);
    int first[4] = {0, 0, 0, 0};
    for (size_t at = 0; at < many.size(); at += 4) ++first[many[at]];
    for (int n : first) EXPECT_NEAR(n, 1000, 150);
    EXPECT_EQ(RunSchedule(3, 2, 1, false), (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

// Ten runs spread over about 1 %, scaled: factor * (1 + 0.001 * a), a = 0 .. 9 shuffled.
std::vector<double> TenRuns(double factor) {
    std::vector<double> runs;
    for (int i = 0; i < 10; ++i) runs.push_back(factor * (1.0 + 0.001 * ((i * 3) % 10)));
    return runs;
}

ProgramResult KernelCase(int kernel, int region, double factor, double processor_factor = 0) {
    ProgramResult c;
    c.program = ProgramName(kernel, region);
    c.kernel = kernel;
    c.region = region;
    c.available = factor > 0;
    if (factor > 0) c.samples[kWallTime] = TenRuns(factor);
    if (processor_factor > 0) c.samples[kProcessorTime] = TenRuns(processor_factor);
    return c;
}

// The kernels of one run against each other on crafted runs: each precision's pair and
// each 3DNow! kernel against x87a, per region where both ran, with the verdict and the note
// that names them; processor time where both have it.
TEST(SuiteKernels, PairVerdictsOnCraftedRuns) {
    Report report;
    // Detail: x87b 5 % faster than x87a, the 3DNow! scalar kernel 10 % slower, packed at
    // half its time. Whole: x87b 0.2 % slower (within noise), the wall time of the scalar
    // kernel 8 % slower but its processor time like x87a's, packed not available.
    report.result.programs = {
        KernelCase(0, 0, 1.0),  KernelCase(1, 0, 0.95),       KernelCase(2, 0, 1.1),
        KernelCase(3, 0, 0.55), KernelCase(0, 1, 2.0, 2.0),   KernelCase(1, 1, 2.004),
        KernelCase(2, 1, 2.16, 2.0), KernelCase(3, 1, 0),
    };
    CompareKernels(&report);
    const struct {
        int region, kernel, base;
        const char* verdict;
        bool processor_time;
        const char* note;  // the start of the note
    } expected[] = {
        {0, 1, 0, "faster", false, "x87b is faster than x87a on the detail view, on wall time: 1.053 times as fast"},
        {0, 3, 2, "faster", false, "3dnow-packed is faster than 3dnow-scalar on the detail view, on wall time: 2.000 times as fast"},
        {0, 2, 0, "slower", false, "3dnow-scalar is slower than x87a on the detail view, on wall time: it takes 1.100 times the wall time"},
        {0, 3, 0, "faster", false, "3dnow-packed is faster than x87a on the detail view, on wall time: 1.818 times as fast"},
        {1, 1, 0, "within noise", false, "x87b and x87a are within noise on the whole view: ratio 1.002 on wall time"},
        {1, 2, 0, "within noise", true, "3dnow-scalar and x87a are within noise on the whole view: ratio 1.000 on processor time"},
    };
    ASSERT_EQ(report.kernel_comparisons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const KernelComparison& k = report.kernel_comparisons[i];
        const auto& e = expected[i];
        SCOPED_TRACE(k.note);
        EXPECT_EQ(k.region, e.region);
        EXPECT_EQ(k.kernel, e.kernel);
        EXPECT_EQ(k.base_kernel, e.base);
        EXPECT_STREQ(k.test.verdict, e.verdict) << k.test.reason;
        EXPECT_EQ(k.deciding.measure == kProcessorTime, e.processor_time);
        EXPECT_EQ(k.note.rfind(e.note, 0), 0u);
        EXPECT_EQ(k.test.count, 10);
    }
}

}  // namespace
