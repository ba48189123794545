// The statistics: robust summaries, the Mann-Whitney test against the published tables,
// the verdicts on crafted sample sets and the quotable notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "stats.h"

namespace {

TEST(SuiteStats, RobustSummaryOfCraftedSamples) {
    const struct {
        std::vector<double> samples;
        double median, min, max, mad;
        int outliers;
        bool unstable;
    } cases[] = {
        {{5}, 5, 5, 5, 0, 0, false},
        {{10, 10, 10, 10}, 10, 10, 10, 0, 0, false},
        {{8, 2, 6, 4}, 5, 2, 8, 2, 0, true},  // deviations 3, 1, 1, 3
        // Deviations 2, 1, 0, 1, 97: MAD 1; 97 lies beyond 3 * 1.4826.
        {{3, 1, 100, 2, 4}, 3, 1, 100, 1, 1, true},
        // MAD 0: any sample off the median lies beyond it.
        {{10, 10, 11, 10}, 10, 10, 11, 0, 1, false},
        // Deviations 0.002, 0.008, 0.007, 0, 0.002: MAD 0.002.
        {{1.000, 1.010, 0.995, 1.002, 1.004}, 1.002, 0.995, 1.010, 0.002, 0, false},
        // Ten runs of one program on a loaded host (ms): median 574.5, deviations
        // 1.5 1.5 32.5 65.5 84.5 89.5 95.5 368.5 385.5 465.5, MAD 87; only 1040 lies beyond
        // 3 * 1.4826 * 87 = 387.0.
        {{960, 1040, 943, 659, 542, 479, 573, 576, 509, 485}, 574.5, 479, 1040, 87, 1, true},
    };
    for (const auto& c : cases) {
        const Summary s = Summarize(c.samples);
        SCOPED_TRACE(testing::Message() << "median " << c.median << ", MAD " << c.mad);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.min, c.min);
        EXPECT_DOUBLE_EQ(s.max, c.max);
        EXPECT_NEAR(s.mad, c.mad, 1e-12);
        EXPECT_NEAR(s.relative_mad, c.mad / c.median, 1e-12);
        EXPECT_EQ(s.outliers, c.outliers);
        // The median and range alone, from one sort, are the same.
        const Summary range = MedianAndRange(c.samples);
        EXPECT_EQ(range.median, s.median);
        EXPECT_EQ(range.min, s.min);
        EXPECT_EQ(range.max, s.max);
        const std::string reason = InstabilityReason(s);
        EXPECT_EQ(!reason.empty(), c.unstable) << reason;
        if (c.outliers > 0 && c.unstable) {
            EXPECT_NE(reason.find(c.outliers == 1 ? "1 outlier" : "outliers"), std::string::npos) << reason;
        }
    }
    // With the processor time of the same runs, the reason names the cause.
    Summary wall = Summarize({1.2, 1.3, 1.4});
    Summary processor = Summarize({1.0, 1.0, 1.0});
    EXPECT_NE(InstabilityReason(wall, &processor).find(
                  "other processes held the processor (the wall time is 30 % above"),
              std::string::npos)
        << InstabilityReason(wall, &processor);
    processor = Summarize({1.2, 1.29, 1.4});
    EXPECT_NE(InstabilityReason(wall, &processor).find("the thread's own processor time varied"),
              std::string::npos)
        << InstabilityReason(wall, &processor);
    EXPECT_EQ(InstabilityReason(Summarize({1.0, 1.01, 1.02}), &processor), "");
    EXPECT_NE(InstabilityReason(Summarize({960, 1040, 943, 659, 542, 479, 573, 576, 509, 485}))
                  .find("relative MAD 15.1 % above 2 %, 1 outlier: another process was probably running"),
              std::string::npos);
}

// `n` samples against the base 0, 1, ..., m - 1 whose U is exactly `u`: each sample sits
// above the number of base values its share of `u` says, none tied with another.
std::vector<double> SamplesWithU(int m, int n, int u) {
    std::vector<double> samples;
    for (int j = 0; j < n; ++j) {
        const int above = std::min(m, u);
        u -= above;
        samples.push_back(above - 0.5 + 0.01 * j);
    }
    return samples;
}

std::vector<double> Range(int count, double start = 0) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(start + i);
    return values;
}

// Critical values of U from the published tables for equal sample sizes, two-sided: the
// largest U that rejects at 5 % and at 1 %.
TEST(SuiteStats, MannWhitneyMatchesThePublishedTables) {
    const struct {
        int n, at_5, at_1;
    } critical[] = {{5, 2, 0}, {6, 5, 2}, {7, 8, 4}, {8, 13, 7}, {9, 17, 11}, {10, 23, 16}};
    for (const auto& c : critical) {
        const std::vector<double> base = Range(c.n);
        for (const auto& level : {std::make_pair(c.at_5, 0.05), std::make_pair(c.at_1, 0.01)}) {
            const RankTest at = MannWhitney(base, SamplesWithU(c.n, c.n, level.first));
            const RankTest above = MannWhitney(base, SamplesWithU(c.n, c.n, level.first + 1));
            EXPECT_TRUE(at.exact);
            EXPECT_EQ(at.u, level.first);
            EXPECT_LE(at.p, level.second) << "n = " << c.n << ", U = " << level.first;
            EXPECT_GT(above.p, level.second) << "n = " << c.n << ", U = " << level.first + 1;
            // The test is symmetric: U and n * n - U give the same p.
            EXPECT_NEAR(MannWhitney(base, SamplesWithU(c.n, c.n, c.n * c.n - level.first)).p, at.p,
                        1e-12);
        }
    }
    // Exact p-values for five against five: 2 of the 252 orders are as extreme as complete
    // separation, 8 as extreme as U = 2.
    EXPECT_NEAR(MannWhitney(Range(5), Range(5, 10)).p, 2.0 / 252, 1e-12);
    EXPECT_EQ(MannWhitney(Range(5), Range(5, 10)).u, 25);
    EXPECT_NEAR(MannWhitney(Range(5), SamplesWithU(5, 5, 2)).p, 8.0 / 252, 1e-12);
    EXPECT_NEAR(MannWhitney(Range(5), Range(5)).p, 1.0, 1e-12);
    // Ties count one half, and the exact distribution is the one of the tied ranks: two
    // against two, all four equal, gives U = 2 and p = 1.
    EXPECT_EQ(MannWhitney({1, 1}, {1, 1}).u, 2);
    EXPECT_NEAR(MannWhitney({1, 1}, {1, 1}).p, 1.0, 1e-12);
    // {1, 2} against {2, 3}: U = 0.5 of 4; the midranks 1, 2.5, 2.5, 4 allow the sums 3.5
    // (twice), 5 (twice), 6.5 (twice) for the first pair: P(sum <= 3.5) = 2 / 6.
    EXPECT_EQ(MannWhitney({2, 3}, {1, 2}).u, 0.5);
    EXPECT_NEAR(MannWhitney({2, 3}, {1, 2}).p, 2 * 2.0 / 6, 1e-12);
    // Beyond the exact limit, the normal approximation: complete separation of 30 and 30
    // is z = (450 - 0.5) / sqrt(900 * 61 / 12), p = 3.0199e-11 (erfc(z / sqrt 2)).
    const RankTest large = MannWhitney(Range(30), Range(30, 100));
    EXPECT_FALSE(large.exact);
    EXPECT_NEAR(large.p, 3.0199e-11, 0.0002e-11);
    EXPECT_NEAR(MannWhitney(Range(30), Range(30)).p, 1.0, 1e-6);
    // On both sides of the exact limit: 25 against 25 at U = 212, exactly 0.0517771 (the
    // normal approximation would say 0.0523); 26 against 26 at U = 238, z = 99.5 /
    // sqrt(676 * 53 / 12), p = 0.0686117.
    const RankTest exact = MannWhitney(Range(25), SamplesWithU(25, 25, 212));
    const RankTest approximate = MannWhitney(Range(26), SamplesWithU(26, 26, 238));
    EXPECT_TRUE(exact.exact);
    EXPECT_NEAR(exact.p, 0.0517771, 1e-6);
    EXPECT_FALSE(approximate.exact);
    EXPECT_NEAR(approximate.p, 0.0686117, 1e-5);
}

// The exact p-value with and without ties and with unequal sides, against a count of every way the pooled
// runs can be split in two (the samples' midranks summed for each split): the count of
// splits whose sum lies at or beyond the observed one, on the nearer side, twice, of all.
TEST(SuiteStats, ExactPValueCountsEverySplit) {
    const struct {
        std::vector<double> base, samples;
    } cases[] = {
        {{1, 1, 2, 3}, {3, 3, 4, 5, 5}},         // ties within and across the sides
        {{2, 2, 2}, {1, 2, 2, 2, 3, 9}},         // most runs equal
        {{5, 6, 7, 8, 9, 10}, {1, 2, 2, 3}},     // the samples below: the other tail
        {{1, 2, 3, 4, 5, 6, 7}, {4, 4, 4}},      // in the middle
        {{3, 1, 4, 1, 5, 9, 2, 6}, {5, 3, 5, 8, 9, 7, 9, 3}},
        // Untied, sides of up to ten, and one beyond them.
        {{1.5, 4, 6.5, 9, 10.5, 13}, {2, 3, 5, 7, 8, 11, 12}},
        {{2, 4, 6}, {1, 3, 5, 7, 8, 9, 10, 11, 12, 13}},
        {{9, 1, 8, 2}, {3, 7, 4, 6, 5}},
        {{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5}, {3, 7}},
    };
    for (const auto& c : cases) {
        std::vector<double> pooled = c.samples;
        pooled.insert(pooled.end(), c.base.begin(), c.base.end());
        const int total = static_cast<int>(pooled.size()), n = static_cast<int>(c.samples.size());
        std::vector<double> midrank(total);
        for (int i = 0; i < total; ++i) {
            int below = 0, equal = 0;
            for (double x : pooled) {
                below += x < pooled[i];
                equal += x == pooled[i];
            }
            midrank[i] = below + (equal + 1) / 2.0;
        }
        double observed = 0;
        for (int i = 0; i < n; ++i) observed += midrank[i];
        int at_or_below = 0, at_or_above = 0, splits = 0;
        for (unsigned mask = 0; mask < (1u << total); ++mask) {
            if (__builtin_popcount(mask) != n) continue;
            double sum = 0;
            for (int i = 0; i < total; ++i) sum += mask >> i & 1 ? midrank[i] : 0;
            ++splits;
            at_or_below += sum <= observed + 1e-9;
            at_or_above += sum >= observed - 1e-9;
        }
        const double expected = std::min(1.0, 2.0 * std::min(at_or_below, at_or_above) / splits);
        const RankTest test = MannWhitney(c.base, c.samples);
        EXPECT_TRUE(test.exact);
        EXPECT_NEAR(test.p, expected, 1e-12) << c.samples.size() << " against " << c.base.size();
    }
}

// The rank k of the interval for m base runs against n runs is one more than the critical
// value of U at the two-sided 1 % level: the interval leaves out the k - 1 smallest and the
// k - 1 largest pairwise ratios. The critical values (two-sided alpha = 0.01) come from an
// exact count of U's null distribution, f(m, n, u) = f(m - 1, n, u - n) + f(m, n - 1, u),
// made apart from this code by tests/mann_whitney_critical.py (for 25 against 25:
// P(U <= 180) = 0.00478, P(U <= 181) = 0.00508). Below 5 per side no interval at 1 %
// exists (P(U = 0) = 1/70 for 4 against 4, 1/126 for 4 against 5).
TEST(SuiteStats, IntervalRankFromTheCriticalValues) {
    const struct {
        int m, n, critical_u;  // -1: no U rejects
    } table[] = {
        {4, 4, -1},   {4, 5, -1},   {5, 4, -1},   {5, 5, 0},    {5, 10, 4},   {10, 5, 4},
        {5, 20, 13},  {6, 6, 2},    {6, 14, 11},  {7, 7, 4},    {8, 8, 7},    {8, 12, 15},
        {12, 8, 15},  {9, 9, 11},   {10, 10, 16}, {10, 20, 42}, {11, 11, 21}, {12, 12, 27},
        {13, 13, 34}, {14, 14, 42}, {15, 15, 51}, {16, 16, 60}, {17, 17, 70}, {18, 18, 81},
        {19, 19, 93}, {20, 20, 105}, {25, 25, 180},
    };
    for (const auto& c : table) {
        EXPECT_EQ(IntervalRank(c.m, c.n, kTestLevel), c.critical_u + 1) << c.m << " against " << c.n;
    }
    // Beyond the exact limit, the normal approximation: k = mn/2 - z * sqrt(mn(m+n+1)/12)
    // with z = 2.5758 (the normal quantile at 0.995), rounded down: 30 against 30 gives
    // 450 - 2.5758 * 67.639 = 275.77; 26 against 26 gives 338 - 2.5758 * 54.641 = 197.25;
    // 40 against 20 gives 400 - 2.5758 * 63.246 = 235.74.
    EXPECT_EQ(IntervalRank(30, 30, kTestLevel), 275);
    EXPECT_EQ(IntervalRank(26, 26, kTestLevel), 197);
    EXPECT_EQ(IntervalRank(40, 20, kTestLevel), 235);
}

// Ten samples spread over about 1 %, scaled: factor * (1 + 0.001 * a) for a = 0 .. 9, in a
// shuffled order.
std::vector<double> Spread(double factor) {
    std::vector<double> samples;
    for (int i = 0; i < 10; ++i) samples.push_back(factor * (1.0 + 0.001 * ((i * 7) % 10)));
    return samples;
}

std::vector<double> With(std::vector<double> samples, size_t at, double value) {
    samples[at] = value;
    return samples;
}

// Ten against ten: k = 17, the interval leaves out the 16 smallest and the 16 largest of
// the 100 ratios. Between two Spreads the ratio (1 + 0.001a) / (1 + 0.001b) is ordered by
// d = a - b first: d = -9 .. -5 hold 1 + 2 + 3 + 4 + 5 = 15 ratios, so the 17th smallest
// is the second of d = -4, (1.001 / 1.005) (within one d, the smaller b lies further from
// 1); the 17th largest is the second of d = 4, 1.005 / 1.001. Five against five: k = 1,
// the smallest and the largest ratio.
constexpr double kSpreadLow = 1.001 / 1.005, kSpreadHigh = 1.005 / 1.001;

TEST(SuiteStats, VerdictOnCraftedSampleSets) {
    const struct {
        const char* what;
        std::vector<double> base, samples;
        const char* verdict;
        double low, high;  // the interval exactly; 0 when the runs are too few for one
    } cases[] = {
        {"identical", Spread(1), Spread(1), "within noise", kSpreadLow, kSpreadHigh},
        {"5 % slower", Spread(1), Spread(1.05), "slower", 1.05 * kSpreadLow, 1.05 * kSpreadHigh},
        {"12 % faster", Spread(1.12), Spread(1), "faster", kSpreadLow / 1.12, kSpreadHigh / 1.12},
        {"2 % faster", Spread(1), Spread(0.98), "faster", 0.98 * kSpreadLow, 0.98 * kSpreadHigh},
        // Sample 4 is a = 8. Slow: its 10 ratios are the largest, the 17th largest is the
        // 7th of the others: d = 9, 8, 7 hold 1 + 1 + 2 without a = 8, d = 6 three
        // (b = 0, 1, 3), the smallest of which is 1.009 / 1.003. The low end is as above.
        {"3 % slower with one wild slow run", Spread(1), With(Spread(1.03), 4, 10), "slower",
         1.03 * kSpreadLow, 1.03 * 1.009 / 1.003},
        // Fast: its 10 ratios are the smallest, the 17th smallest is the 7th of the others:
        // d = -9, -8, -7 hold 1 + 2 + 3, then d = -6 from b = 6: 1.000 / 1.006. The 17th
        // largest: d = 9 .. 4 hold 1 + 1 + 2 + 3 + 4 + 5 = 16 without a = 8, then the
        // largest of d = 3, 1.003 / 1.000.
        {"3 % slower with one wild fast run", Spread(1), With(Spread(1.03), 4, 0.1), "slower",
         1.03 / 1.006, 1.03 * 1.003},
        // Base sample 2 is b = 4; its ratios are the 10 smallest, so the low end is the 7th
        // smallest of the others, 1.000 / 1.006 as above. The high end: d = 9 .. 5 hold
        // 1 + 2 + 3 + 4 + 4 = 14 without b = 4, then d = 4 from b = 0, 1, 2: 1.006 / 1.002.
        {"one wild run in the base", With(Spread(1), 2, 50), Spread(1), "within noise",
         1 / 1.006, 1.006 / 1.002},
        // Every sample apart, but by less than the practical threshold.
        {"0.2 % slower", {1, 1.00001, 1.00002, 1.00003, 1.00004},
         {1.002, 1.00201, 1.00202, 1.00203, 1.00204}, "within noise", 1.002 / 1.00004, 1.00204},
        {"five against five, twice as slow", Range(5, 1), Range(5, 11), "slower", 11.0 / 5, 15},
        {"three against three, twice as slow", {1, 1.01, 1.02}, {2, 2.01, 2.02}, "within noise", 0, 0},
        {"single runs", {1}, {2}, "within noise", 0, 0},
        {"no base samples", {}, {1, 2, 3, 4, 5}, "within noise", 0, 0},
    };
    for (const auto& c : cases) {
        SampleComparison r;
        CompareSamples(c.base, c.samples, kPracticalThreshold, &r);
        EXPECT_STREQ(r.verdict, c.verdict) << c.what << ": " << r.reason;
        EXPECT_EQ(r.base_count, static_cast<int>(c.base.size())) << c.what;
        EXPECT_EQ(r.count, static_cast<int>(c.samples.size())) << c.what;
        if (!c.base.empty()) {
            EXPECT_NEAR(r.ratio, Median(c.samples) / Median(c.base), 1e-12) << c.what;
        }
        if (std::string(c.verdict) == "within noise") {
            EXPECT_FALSE(r.reason.empty()) << c.what;
        }
        // Neighbouring ratios lie at least 4e-6 apart: a rank one off misses by far more
        // than the rounding of the divisions.
        EXPECT_NEAR(r.low, c.low, 1e-12) << c.what;
        EXPECT_NEAR(r.high, c.high, 1e-12) << c.what;
        if (c.low > 0) {
            EXPECT_LE(r.low, r.ratio) << c.what;
            EXPECT_GE(r.high, r.ratio) << c.what;
        }
    }
    // Between separate runs a difference must clear the larger threshold: the same 2 %
    // that counts between the kernels of one run is within noise between two runs.
    SampleComparison within_run, between_runs, clear;
    CompareSamples(Spread(1), Spread(1.02), kPracticalThreshold, &within_run);
    CompareSamples(Spread(1), Spread(1.02), kBetweenRunsThreshold, &between_runs);
    CompareSamples(Spread(1), Spread(1.05), kBetweenRunsThreshold, &clear);
    EXPECT_STREQ(within_run.verdict, "slower") << within_run.reason;
    EXPECT_STREQ(between_runs.verdict, "within noise");
    EXPECT_NE(between_runs.reason.find("within 2.0 %"), std::string::npos) << between_runs.reason;
    EXPECT_STREQ(clear.verdict, "slower") << clear.reason;
    SampleComparison single;
    CompareSamples({1}, {2}, kPracticalThreshold, &single);
    EXPECT_EQ(single.low, 0);
    EXPECT_NE(single.reason.find("too few runs"), std::string::npos) << single.reason;
}

TEST(SuiteStats, NoteInAFormPeopleCanQuote) {
    SampleComparison c;
    c.ratio = 0.982;
    c.low = 0.976;
    c.high = 0.989;
    c.p = 0.0079;
    c.verdict = "faster";
    EXPECT_EQ(QuotableNote("x87b", "x87a", " on the whole view", "core cycles", c),
              "x87b is faster than x87a on the whole view, on core cycles: 1.018 times as fast "
              "(ratio 0.982, 99 % interval 0.976-0.989, Mann-Whitney p = 0.0079)");
    c.ratio = 1.125;
    c.low = 1.004 + 0.0031;
    c.high = 1.2;
    c.verdict = "slower";
    EXPECT_EQ(QuotableNote("bench-x87a-whole", "the base", "", "processor time", c),
              "bench-x87a-whole is slower than the base, on processor time: it takes 1.125 times "
              "the processor time (ratio 1.125, 99 % interval 1.007-1.200, Mann-Whitney p = 0.0079)");
    c.ratio = 0.999;
    c.low = 0.99;
    c.high = 1.01;
    c.p = 0.5;
    c.verdict = "within noise";
    c.reason = "the rank test does not reject at the 1 % level";
    EXPECT_EQ(QuotableNote("x87b", "x87a", " on the detail view", "wall time", c),
              "x87b and x87a are within noise on the detail view: ratio 0.999 on wall time (99 % "
              "interval 0.990-1.010, Mann-Whitney p = 0.5); the rank test does not reject at the "
              "1 % level");
    // No interval: the reason, and the ratio of the medians all the same.
    c.low = c.high = 0;
    c.ratio = 19.25;
    c.reason = "too few runs for a test at the 1 % level (3 and 3; 5 each at the least)";
    EXPECT_EQ(QuotableNote("bench-x87a-whole", "the base", "", "core cycles", c),
              "bench-x87a-whole against the base: within noise, too few runs for a test at the "
              "1 % level (3 and 3; 5 each at the least); ratio 19.250 on core cycles");
    c.verdict = "no test";
    c.reason = "the saved result has no runs' samples";
    EXPECT_EQ(QuotableNote("bench-x87a-whole", "the base", "", "wall time", c),
              "bench-x87a-whole against the base: no test (the saved result has no runs' "
              "samples); ratio 19.250 on wall time");
}

}  // namespace
