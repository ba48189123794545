// The statistics behind the suite's figures and verdicts: robust summaries of each
// program's samples (median, median absolute deviation, outliers), the Mann-Whitney rank
// test with its exact distribution for small samples, the Hodges-Lehmann interval for the
// ratio of two programs' times.
#include "stats.h"

#include <algorithm>
#include <cmath>

#include "system.h"

#if defined(_WIN32)
// msvcrt.dll's own exp and sqrt, called through their import pointers, the only names
// mingw-w64's import library gives them: the Windows suite links none of mingw-w64's
// replacements.
extern "C" double (*const MsvcrtExp)(double) __asm__("__imp__exp");
extern "C" double (*const MsvcrtSqrt)(double) __asm__("__imp__sqrt");
static double Exp(double x) { return MsvcrtExp(x); }
static double SquareRoot(double x) { return MsvcrtSqrt(x); }
#else
static double Exp(double x) { return std::exp(x); }
static double SquareRoot(double x) { return std::sqrt(x); }
#endif

// A result's runs are a few dozen at most: they are sorted in a buffer on the stack, and
// only longer lists on the heap (every figure of every output is derived from them).
constexpr size_t kSmallSamples = 64;

static double SortedMedian(const double* sorted, size_t n) {
    if (n == 0) return 0;
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// `samples` sorted, in `small` when they fit, else in `large`.
static double* SortedCopy(const std::vector<double>& samples, double* small, std::vector<double>* large) {
    const size_t n = samples.size();
    if (n > kSmallSamples) {
        large->assign(samples.begin(), samples.end());
        std::sort(large->begin(), large->end());
        return large->data();
    }
    // A few runs, the usual case, sorted by insertion as they are copied: no call to the
    // library's copy or sort, whose setting up costs more than the work for so few.
    for (size_t i = 0; i < n; ++i) {
        const double value = samples[i];
        size_t j = i;
        for (; j > 0 && value < small[j - 1]; --j) small[j] = small[j - 1];
        small[j] = value;
    }
    return small;
}

double Median(const std::vector<double>& samples) {
    double small[kSmallSamples];
    std::vector<double> large;
    return SortedMedian(SortedCopy(samples, small, &large), samples.size());
}

Summary MedianAndRange(const std::vector<double>& samples) {
    Summary s;
    const size_t n = samples.size();
    if (n == 0) return s;
    double small[kSmallSamples];
    std::vector<double> large;
    const double* sorted = SortedCopy(samples, small, &large);
    s.min = sorted[0];
    s.max = sorted[n - 1];
    s.median = SortedMedian(sorted, n);
    return s;
}

Summary Summarize(const std::vector<double>& samples) {
    Summary s;
    const size_t n = samples.size();
    if (n == 0) return s;
    double small[kSmallSamples], small_deviations[kSmallSamples];
    std::vector<double> large, large_deviations;
    const double* sorted = SortedCopy(samples, small, &large);
    s.min = sorted[0];
    s.max = sorted[n - 1];
    s.median = SortedMedian(sorted, n);
    double* deviations = small_deviations;
    if (n > kSmallSamples) {
        large_deviations.resize(n);
        deviations = large_deviations.data();
    }
    for (size_t i = 0; i < n; ++i) deviations[i] = std::fabs(sorted[i] - s.median);
    std::sort(deviations, deviations + n);
    s.mad = SortedMedian(deviations, n);
    s.relative_mad = s.median > 0 ? s.mad / s.median : 0;
    // A sample is an outlier beyond kOutlierScaledMads times the MAD scaled to estimate
    // the standard deviation of normally distributed samples.
    const double limit = kOutlierScaledMads * kMadToSigma * s.mad;
    for (size_t i = 0; i < n; ++i) s.outliers += deviations[i] > limit;
    return s;
}

std::string InstabilityReason(const Summary& s, const Summary* processor) {
    if (s.relative_mad <= kUnstableRelativeMad) return "";
    std::string reason = Format("relative MAD %.1f %% above %.0f %%", 100 * s.relative_mad,
                                100 * kUnstableRelativeMad);
    if (s.outliers > 0)
        reason += Format(", %d outlier%s", s.outliers, s.outliers == 1 ? "" : "s");
    if (!processor || processor->median <= 0) {
        reason += ": another process was probably running, or the processor changed its clock";
    } else if (s.median > (1 + kUnstableRelativeMad) * processor->median) {
        // The wall clock ran on while the thread did not: others held the processor.
        reason += Format(": other processes held the processor (the wall time is %.0f %% above "
                         "the thread's processor time)",
                         100 * (s.median / processor->median - 1));
    } else {
        reason += ": the thread's own processor time varied (the processor changed its clock, "
                  "or others shared its caches)";
    }
    return reason + "; close other programs, or ask for more runs";
}

// ---- The Mann-Whitney rank test ----

// The ranks of the pooled samples, 1 for the smallest; tied values share the mean of
// their ranks. Doubled, so that every rank is a whole number.
static std::vector<int> DoubledRanks(const double* pooled, int n, double* tie_term) {
    // The runs' order: on the stack for a few.
    int small[2 * kSmallSamples];
    std::vector<int> large;
    int* index = small;
    if (n > static_cast<int>(2 * kSmallSamples)) {
        large.resize(static_cast<size_t>(n));
        index = large.data();
    }
    for (int i = 0; i < n; ++i) index[i] = i;
    std::sort(index, index + n, [pooled](int a, int b) { return pooled[a] < pooled[b]; });
    std::vector<int> ranks(n);
    *tie_term = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && pooled[index[j]] == pooled[index[i]]) ++j;
        for (int k = i; k < j; ++k) ranks[index[k]] = i + 1 + j;  // 2 * mean of i+1 .. j
        const double t = j - i;
        *tie_term += t * t * t - t;
        i = j;
    }
    return ranks;
}

// How many ways `count` of the pooled values can be chosen so that their doubled ranks add
// up to each total from 0 to `cap`: the lower part of the distribution of the rank sum
// when the samples are exchangeable (a sum up to `cap` is made only of smaller ones).
// Entry k counts the total k * *step: without ties every doubled rank is even, and the
// sums of the ranks themselves take half the table and half the additions.
// Only additions, so the counts (up to 50 choose 25, about 1.3e14) stay exact in doubles.
static std::vector<double> RankSumCounts(const std::vector<int>& doubled_ranks, int count, int cap, int* step) {
    *step = 2;
    for (int r : doubled_ranks) *step = r % 2 ? 1 : *step;
    const int top = cap / *step;
    const size_t width = static_cast<size_t>(top) + 1;
    // One way to choose nothing, with a sum of 0. (Filled by the constructor, so that GCC
    // sees a pointer it knows is not null; a store through a possibly null pointer would be
    // made a trap instruction the Pentium does not define.)
    std::vector<double> ways(1, 1.0);
    ways.resize(static_cast<size_t>(count + 1) * width, 0.0);
    int reached = 0, taken = 0;
    for (int doubled : doubled_ranks) {
        const int r = doubled / *step;
        reached = std::min(top, reached + r);
        taken = std::min(count, taken + 1);
        for (int j = taken; j >= 1; --j) {
            double* to = &ways[static_cast<size_t>(j) * width];
            const double* from = &ways[static_cast<size_t>(j - 1) * width];
            for (int s = reached; s >= r; --s) to[s] += from[s - r];
        }
    }
    ways.erase(ways.begin(), ways.begin() + static_cast<long>(count) * static_cast<long>(width));
    return ways;
}

// Without ties, U takes the value u in as many ways as u is a sum of at most a parts of at
// most b each (a partition of u in an a by b box): P(u, a, b) = P(u, a - 1, b) +
// P(u - a, a, b - 1). The same for every pair of untied samples of these sizes, so the
// counts of samples of up to kTabledSide runs each are made once, by the compiler: the
// exact test and the interval then add up table entries instead of counting afresh for
// each comparison (a merge makes tens of thousands). Counts up to 20 choose 10, 184,756.
constexpr int kTabledSide = 10;
struct UntiedCounts {
    // The counts of sides a and b, for u from 0 to a * b, begin at at[a][b].
    int at[kTabledSide + 1][kTabledSide + 1];
    unsigned ways[(kTabledSide * (kTabledSide + 1) / 2) * (kTabledSide * (kTabledSide + 1) / 2) +
                  (kTabledSide + 1) * (kTabledSide + 1)];
    constexpr UntiedCounts() : at(), ways() {
        int next = 0;
        for (int a = 0; a <= kTabledSide; ++a) {
            for (int b = 0; b <= kTabledSide; ++b) {
                at[a][b] = next;
                next += a * b + 1;
            }
        }
        for (int a = 0; a <= kTabledSide; ++a) {
            for (int b = 0; b <= kTabledSide; ++b) {
                for (int u = 0; u <= a * b; ++u) {
                    unsigned count = u == 0 ? 1 : 0;
                    if (u > 0 && a > 0 && b > 0) {
                        if (u <= (a - 1) * b) count = ways[at[a - 1][b] + u];
                        if (u >= a) count += ways[at[a][b - 1] + u - a];
                    }
                    ways[at[a][b] + u] = count;
                }
            }
        }
    }
};
constexpr UntiedCounts kUntiedCounts{};

// The counts of U for untied samples of sizes a and b (both up to kTabledSide), u = 0 to
// a * b.
static const unsigned* UntiedWays(int a, int b) { return kUntiedCounts.ways + kUntiedCounts.at[a][b]; }

// n choose k, exact below 2^53: whole at every step (C(n, i) * (n - i) / (i + 1)).
static double Choose(int n, int k) {
    double ways = 1;
    for (int i = 0; i < k; ++i) ways = ways * (n - i) / (i + 1);
    return ways;
}

// The standard normal distribution's upper tail, P(Z > z), by W. J. Cody's rational
// approximation of erfc as given in Numerical Recipes (erfcc, relative error below 1.2e-7);
// msvcrt.dll, which the Windows program uses, has no erfc.
static double NormalUpperTail(double z) {
    const double x = std::fabs(z) / SquareRoot(2.0);
    const double t = 1.0 / (1.0 + 0.5 * x);
    const double erfc =
        t * Exp(-x * x - 1.26551223 +
                     t * (1.00002368 +
                          t * (0.37409196 +
                               t * (0.09678418 +
                                    t * (-0.18628806 +
                                         t * (0.27886807 +
                                              t * (-1.13520398 +
                                                   t * (1.48851587 +
                                                        t * (-0.82215223 + t * 0.17087277)))))))));
    return z >= 0 ? erfc / 2 : 1 - erfc / 2;
}

RankTest MannWhitney(const std::vector<double>& base, const std::vector<double>& samples) {
    RankTest test;
    const int m = static_cast<int>(base.size()), n = static_cast<int>(samples.size());
    if (m == 0 || n == 0) return test;
    // The samples, then the base: on the stack for a few.
    double small[2 * kSmallSamples];
    std::vector<double> large;
    double* pooled = small;
    if (samples.size() + base.size() > 2 * kSmallSamples) {
        large.resize(samples.size() + base.size());
        pooled = large.data();
    }
    std::copy(samples.begin(), samples.end(), pooled);
    std::copy(base.begin(), base.end(), pooled + n);
    double tie_term = 0;
    const std::vector<int> ranks = DoubledRanks(pooled, m + n, &tie_term);
    int doubled_sum = 0;  // of the samples' ranks
    for (int i = 0; i < n; ++i) doubled_sum += ranks[i];
    test.u = (doubled_sum - n * (n + 1)) / 2.0;
    const int total = m + n;
    if (total <= kExactRankTestLimit) {
        test.exact = true;
        // The tail at or below the observed sum of whichever side lies below its mean (the
        // other side's sum is the rest of all ranks): only sums up to it are counted.
        int ranks_total = 0;
        for (int r : ranks) ranks_total += r;
        int chosen = n, observed = doubled_sum;
        if (static_cast<double>(doubled_sum) * total > static_cast<double>(n) * ranks_total) {
            chosen = m;
            observed = ranks_total - doubled_sum;
        }
        const double all = Choose(total, chosen);
        double below = 0, at = 0;
        if (tie_term == 0 && m <= kTabledSide && n <= kTabledSide) {
            // Untied: the doubled rank sum of the chosen side is chosen * (chosen + 1) + 2 U.
            const int u = (observed - chosen * (chosen + 1)) / 2;
            const unsigned* ways = UntiedWays(chosen, total - chosen);
            for (int k = 0; k <= u; ++k) below += ways[k];
            at = ways[u];
        } else {
            int step = 1;
            const std::vector<double> ways = RankSumCounts(ranks, chosen, observed, &step);
            for (double w : ways) below += w;
            at = ways[static_cast<size_t>(observed / step)];
        }
        const double above = all - below + at;
        test.p = std::min(1.0, 2 * std::min(below, above) / all);
        return test;
    }
    // Large samples: the normal approximation with the variance corrected for ties and a
    // continuity correction of one half.
    const double mn = static_cast<double>(m) * n;
    const double variance = mn / 12.0 * ((total + 1) - tie_term / (static_cast<double>(total) * (total - 1)));
    if (variance <= 0) {
        test.p = 1;  // every value the same
        return test;
    }
    const double distance = std::max(0.0, std::fabs(test.u - mn / 2) - 0.5);
    test.p = std::min(1.0, 2 * NormalUpperTail(distance / SquareRoot(variance)));
    return test;
}

int IntervalRank(int m, int n, double alpha) {
    const int total = m + n;
    if (m <= kTabledSide && n <= kTabledSide) {
        const double all = Choose(total, n);
        const unsigned* ways = UntiedWays(n, m);
        double cumulative = 0;
        int k = 0;
        for (int u = 0; u <= m * n; ++u) {
            cumulative += ways[u];
            if (cumulative / all > alpha / 2) break;
            k = u + 1;
        }
        return k;
    }
    if (total <= kExactRankTestLimit) {
        // Without ties, U = u in as many ways as u is a sum of at most n parts of at most m
        // each (a partition of u in an n by m box): P(u, b, c) = P(u, b - 1, c) +
        // P(u - b, b, c - 1), at most b parts of at most c. Only the lower tail is needed,
        // so the counts are made for u = 0, 1, 2, ... until it holds more than alpha / 2 of
        // all C(m + n, n) ways; each u needs those of u - b, kept as layers of
        // (n + 1) x (m + 1) counts.
        const double all = Choose(total, n);
        const size_t layer = static_cast<size_t>(n + 1) * static_cast<size_t>(m + 1);
        std::vector<double> ways;
        double cumulative = 0;
        int k = 0;
        for (int u = 0; u <= m * n; ++u) {
            ways.resize(ways.size() + layer, 0.0);
            double* now = &ways[static_cast<size_t>(u) * layer];
            for (int b = 0; b <= n; ++b) {
                for (int c = 0; c <= m; ++c) {
                    double count = u == 0 ? 1 : 0;
                    if (u > 0 && b > 0 && c > 0) {
                        count = now[(b - 1) * (m + 1) + c];
                        if (u >= b) count += ways[static_cast<size_t>(u - b) * layer + static_cast<size_t>(b * (m + 1) + c - 1)];
                    }
                    now[b * (m + 1) + c] = count;
                }
            }
            cumulative += now[n * (m + 1) + m];
            if (cumulative / all > alpha / 2) break;
            k = u + 1;
        }
        return k;
    }
    // Normal approximation: z for the two-sided level, found by bisection on the tail.
    double lo = 0, hi = 10;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (NormalUpperTail(mid) > alpha / 2 ? lo : hi) = mid;
    }
    const double mn = static_cast<double>(m) * n;
    const double k = mn / 2 - hi * SquareRoot(mn * (total + 1) / 12.0);
    return k < 1 ? 0 : static_cast<int>(k);
}

void CompareSamples(const std::vector<double>& base, const std::vector<double>& samples,
                    double threshold, SampleComparison* result) {
    SampleComparison& r = *result;
    r = SampleComparison();
    r.threshold = threshold;
    r.base_count = static_cast<int>(base.size());
    r.count = static_cast<int>(samples.size());
    if (base.empty() || samples.empty()) {
        r.reason = "no samples on one side";
        return;
    }
    const double base_median = Median(base);
    r.ratio = base_median > 0 ? Median(samples) / base_median : 0;
    const RankTest test = MannWhitney(base, samples);
    r.u = test.u;
    r.p = test.p;
    r.exact = test.exact;
    const int k = IntervalRank(r.base_count, r.count, kTestLevel);
    if (k == 0) {
        r.reason = Format("too few runs for a test at the %g %% level (%d and %d; 5 each at "
                          "the least)", 100 * kTestLevel, r.base_count, r.count);
        return;
    }
    // Every pairwise ratio: on the stack for a few runs a side.
    constexpr size_t kSmallRatios = 256;
    const size_t count = base.size() * samples.size();
    double small[kSmallRatios];
    std::vector<double> large;
    double* ratios = small;
    if (count > kSmallRatios) {
        large.resize(count);
        ratios = large.data();
    }
    size_t at = 0;
    for (double b : base) {
        for (double s : samples) ratios[at++] = s / b;
    }
    std::sort(ratios, ratios + count);
    r.low = ratios[static_cast<size_t>(k - 1)];
    r.high = ratios[count - static_cast<size_t>(k)];
    if (r.p >= kTestLevel) {
        // The same words for every comparison: made once (a merge makes tens of thousands).
        static const std::string kNotRejected =
            Format("the rank test does not reject at the %g %% level", 100 * kTestLevel);
        r.reason = kNotRejected;
    } else if (r.high < 1 - threshold) {
        r.verdict = "faster";
    } else if (r.low > 1 + threshold) {
        r.verdict = "slower";
    } else {
        r.reason = "the interval reaches within " + FormatNumber("%.1f", 100 * threshold) + " % of no difference";
    }
}

std::string QuotableNote(const std::string& subject, const std::string& base,
                         const std::string& where, const std::string& measure,
                         const SampleComparison& c) {
    const std::string level = Format("%g %%", 100 * (1 - kTestLevel));
    const std::string test = Format("Mann-Whitney p = %.2g", c.p);
    const std::string verdict = c.verdict;
    const std::string ratio = Format("ratio %.3f on ", c.ratio) + measure;
    if (verdict == "no test")
        return subject + " against " + base + where + ": no test (" + c.reason + "); " + ratio;
    if (c.low <= 0) return subject + " against " + base + where + ": " + verdict + ", " + c.reason + "; " + ratio;
    if (verdict == "faster" || verdict == "slower") {
        // A difference as a speed-up, never a percentage taken from a ratio: the ratio is
        // the subject's median / the base's, so the speed-up is its inverse.
        const bool faster = verdict == "faster";
        const std::string how = faster ? Format("%.3f times as fast", 1 / c.ratio)
                                       : Format("it takes %.3f times the %s", c.ratio, measure.c_str());
        return subject + " is " + verdict + " than " + base + where + ", on " + measure + ": " + how +
               Format(" (ratio %.3f, %s interval %.3f-%.3f, %s)", c.ratio, level.c_str(), c.low, c.high,
                      test.c_str());
    }
    return subject + " and " + base + " are within noise" + where + ": " + ratio +
           Format(" (%s interval %.3f-%.3f, %s); ", level.c_str(), c.low, c.high, test.c_str()) +
           c.reason;
}
