// Two results compared program by program: a run against a saved base (--compare), or two
// saved results (merge).
#pragma once

#include <string>
#include <vector>

#include "result_file.h"
#include "stats.h"

// One program of a comparison with a saved result: ns per iteration (median and the range
// of the samples) and ticks per iteration on both sides.
struct ComparedProgram {
    std::string program;
    double base_ns = 0, base_ns_min = 0, base_ns_max = 0;
    double ns = 0, ns_min = 0, ns_max = 0;
    double base_ticks = 0, ticks = 0;  // 0 where a side has no counter
    std::string verdict;               // "faster", "slower" or "within noise"
    SampleComparison test;             // the samples in ns per iteration, base against this run
    bool processor_time = false;       // the test compared processor time, not wall time
    std::string note;                  // the result in words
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

// One program of `run` against the same program of `base`: the samples in ns per
// iteration, processor time where both sides have it, else wall time, and the verdict at
// kBetweenRunsThreshold.
ComparedProgram CompareProgram(const BaseProgram& base, const BaseProgram& run);
// Every program compared faster, or every one slower, by ratios within 2 % of one another
// on the same processor: a note that the machine's speed may have changed; "" otherwise.
std::string CommonShift(const std::vector<ComparedProgram>& programs, bool same_processor);
// The programs of `run` against the same programs of `base`, in the run's order.
Comparison CompareResults(const Baseline& base, const Baseline& run);
