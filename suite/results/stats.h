// The statistics: robust summaries of timed samples, the Mann-Whitney rank test, the
// Hodges-Lehmann interval of a ratio and the verdict on two sets of samples. Pure
// functions of numbers: nothing here knows what was timed.
#pragma once

#include <string>
#include <vector>

// A sample is an outlier when it lies more than this many scaled MADs from the median; the
// MAD times kMadToSigma estimates the standard deviation of normally distributed samples.
constexpr double kOutlierScaledMads = 3.0;
constexpr double kMadToSigma = 1.4826;
// A program whose relative MAD exceeds this is flagged as unstable.
constexpr double kUnstableRelativeMad = 0.02;
// Verdicts: the rank test must reject at this level (two-sided), and the interval of the
// ratio at the matching confidence (99 %) must lie wholly beyond a practical threshold.
constexpr double kTestLevel = 0.01;
// The kernels of one run are timed in the same process, round by round, so 0.5 % counts.
constexpr double kPracticalThreshold = 0.005;
// Two separate runs differ by more than their own runs spread: a new process lands on other
// memory, and a shared or virtual machine changes speed between runs. Consecutive runs of
// one build on a two-core virtual machine differed by up to 4 % in median processor time,
// and the 99 % intervals of those differences reached 1.7 % beyond no difference, while
// each run's own five samples lay close together.
constexpr double kBetweenRunsThreshold = 0.02;
// Up to this many samples on both sides together the rank test's distribution is exact.
constexpr int kExactRankTestLimit = 50;

struct Summary {
    double median = 0, min = 0, max = 0;
    double mad = 0;           // median absolute deviation from the median
    double relative_mad = 0;  // mad / median
    int outliers = 0;         // samples beyond kOutlierScaledMads scaled MADs
};
Summary Summarize(const std::vector<double>& samples);
// The median, min and max alone, from one sort (the rest of the summary left at zero).
Summary MedianAndRange(const std::vector<double>& samples);
double Median(const std::vector<double>& samples);
// Why a program's samples (wall time) are unstable, or "" when they are not. `processor`,
// the same runs' processor time where measured, tells what caused it.
std::string InstabilityReason(const Summary& s, const Summary* processor = nullptr);

// The Mann-Whitney U of the samples against the base (the pairs in which the sample is
// the larger, ties counting one half) and its two-sided p-value: exact, ties included,
// up to kExactRankTestLimit samples together, else the normal approximation.
struct RankTest {
    double u = 0;
    double p = 1;
    bool exact = false;
};
RankTest MannWhitney(const std::vector<double>& base, const std::vector<double>& samples);

// The rank k of the Hodges-Lehmann interval: the largest k with P(U < k) <= alpha / 2
// for untied samples of these sizes; the interval runs from the k-th smallest to the k-th
// largest of the m * n pairwise ratios. 0 when no interval at this level is possible.
int IntervalRank(int m, int n, double alpha);

// Two sets of samples of one measure (seconds, or ns per iteration) compared: the ratio of
// their medians, the Hodges-Lehmann interval of the ratio at 1 - kTestLevel confidence,
// the rank test and the verdict. "faster" (the samples take less time) or "slower" only
// when the test rejects and the interval lies wholly beyond `threshold` (kPracticalThreshold
// within one run, kBetweenRunsThreshold between separate runs).
struct SampleComparison {
    int base_count = 0, count = 0;
    double ratio = 0;          // median of the samples / median of the base
    double low = 0, high = 0;  // the interval of the ratio; 0 when the runs are too few
    double u = 0, p = 1;
    bool exact = false;
    double threshold = kPracticalThreshold;
    const char* verdict = "within noise";
    std::string reason;  // why "within noise"
};
void CompareSamples(const std::vector<double>& base, const std::vector<double>& samples,
                    double threshold, SampleComparison* result);
// "x87b is faster than x87a on the whole view, on core cycles: 1.018 times as fast (ratio
// 0.982, 99 % interval 0.976-0.989, Mann-Whitney p = 0.0079)"; a slower one "takes 1.125
// times the core cycles". `where` is appended to the base's name (" on the
// whole view"); `measure` names what the samples measure ("core cycles"). A verdict other
// than faster or slower comes with its reason, and "no test" with the ratio of the medians.
std::string QuotableNote(const std::string& subject, const std::string& base,
                         const std::string& where, const std::string& measure,
                         const SampleComparison& c);
