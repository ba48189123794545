// Two results compared program by program: a run against a saved base (--compare), or two
// saved results (merge).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "result_file.h"
#include "stats.h"

// What a test of two sets of samples compared: the runs' wall time, their processor time,
// or their core cycles (the clock from the chain of dependent adds around each run).
enum Measure { kWallTime, kProcessorTime, kCoreCycles };
// "wall time", "processor time", "core cycles".
const char* MeasureName(Measure measure);

// What a test of two sides compares: core cycles where both have them, else processor time
// where both have it, else wall time; and each side's samples of that measure. The kernels
// of one run and two separate runs are compared alike.
struct Measured {
    Measure measure;
    const std::vector<double>* base;
    const std::vector<double>* samples;
    // Why not a better measure: "core cycles on one side only", "no core cycles", ...;
    // "" for core cycles.
    std::string why;
};
Measured CommonMeasure(const std::vector<double>& base_cycles, const std::vector<double>& base_processor,
                       const std::vector<double>& base_wall, const std::vector<double>& cycles,
                       const std::vector<double>& processor, const std::vector<double>& wall);

// What a verdict rested on, in words, from the measure and threshold the test used:
// "core cycles, 0.5 %", "processor time, 2 % (core cycles on one side only)".
std::string DecidedBy(const Measured& measured, double threshold);
// What the verdicts of one comparison rested on, each given as (name, DecidedBy): one line
// "measure and threshold of every verdict: core cycles, 0.5 %" where all are alike, else a
// line of its own per name, "x87a-detail: core cycles, 0.5 %;" (the last ends in "."),
// after "measure and threshold of each verdict:". None for none.
std::vector<std::string> DecisionLines(const std::vector<std::pair<std::string, std::string>>& decided);

// Two separate runs compared on their core cycles: the clock measured around each render
// takes out most of the drift of the machine's speed between the runs, so a smaller
// difference counts than between their times (kBetweenRunsThreshold). Set from the noise
// benchmark (bench/compare-noise.py) as the lowest threshold, not below the one within a
// run, at which consecutive runs of one build gave at most 1 false alarm in 40 verdicts,
// quiet and under load: none of 120 at 0.5 % on a two-core virtual machine, where the
// ratio of medians of consecutive runs spread by 0.5 to 0.7 % in cycles against 1.1 to
// 1.2 % in processor time (docs/statistics.md).
constexpr double kBetweenRunsCyclesThreshold = 0.005;

// One program of a comparison with a saved result: ns per iteration (median and the range
// of the samples), ticks and core cycles per iteration on both sides.
struct ComparedProgram {
    std::string program;
    double base_ns = 0, base_ns_min = 0, base_ns_max = 0;
    double ns = 0, ns_min = 0, ns_max = 0;
    double base_ticks = 0, ticks = 0;  // 0 where a side has no counter
    double base_cycles = 0, cycles = 0;  // 0 where a side has no core cycles
    // "faster", "slower", "within noise", or "no test" where a side has no runs' samples
    // (then test.ratio is that of the medians in ns per iteration, from the summaries).
    std::string verdict;
    SampleComparison test;             // the samples per iteration, base against this run
    Measure measure = kWallTime;       // what the test compared
    std::string decided;               // its measure and threshold in words (DecidedBy)
    std::string note;                  // the result in words
    SavedProgram base;                 // the base's program as saved: its runs, for the charts
};

struct Comparison {
    bool given = false;
    std::string file;
    std::string base_processor, base_os;
    std::string base_interrupted;  // what the base says of its interruption; "" when none
    bool same_processor = true;
    std::vector<ComparedProgram> programs;
    std::vector<std::string> only_in_base, only_in_run;
    // Every program faster, or every one slower, by about the same factor on the same
    // processor: a warning that the machine's speed may have changed, not the code.
    std::string common_shift;
};

// One program of `run` against the same program of `base`: the samples per iteration in
// core cycles where both sides have them (verdict at kBetweenRunsCyclesThreshold), else in
// ns of processor time where both have it, else of wall time (at kBetweenRunsThreshold).
// Where a side has no runs' samples there is no test; `base_words` names the base in the
// reason ("the saved result" for --compare, "the base" for merge).
ComparedProgram CompareProgram(const SavedProgram& base, const SavedProgram& run,
                               const char* base_words = "the saved result");
// Every program compared faster, or every one slower, by ratios within 2 % of one another
// on the same processor: a note that the machine's speed may have changed; "" otherwise.
std::string CommonShift(const std::vector<ComparedProgram>& programs, bool same_processor);
// The programs of `run` against the same programs of `base`, in the run's order.
Comparison CompareResults(const SavedResult& base, const SavedResult& run);
