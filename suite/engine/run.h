// A run's data, as the runner leaves it for the outputs: every program's samples and
// figures, the pixel differences, the kernels against each other and any comparison with
// a saved result. And what of the runner can be called without timing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "comparison.h"
#include "machine.h"
#include "run_options.h"
#include "picture.h"
#include "result_file.h"
#include "stats.h"

struct ProgramResult {
    int kernel = 0, region = 0;
    bool available = false;
    std::string reason;       // why not, when unavailable
    int64_t iterations = 0;   // passes over the picture, from the reference results
    Summary seconds;
    std::vector<double> samples;       // every timed run's seconds, in run order
    std::vector<double> tick_samples;  // the time-stamp counter's ticks over each of them
    std::vector<double> processor_samples;  // the thread's processor time in each; empty: none
    Summary processor_seconds;
    double ns_per_iteration = 0;
    double ticks_per_iteration = 0;    // median ticks / iterations; 0 without a counter
    // Each timed run's core cycles: its processor time (its wall time where there is none)
    // at the clock the chain of dependent adds gave just before and just after it. Empty
    // where there is no chain.
    std::vector<double> cycle_samples;
    Summary cycles;                    // their summary (in cycles, not seconds)
    double cycles_per_iteration = 0;   // median cycles / iterations; 0 without the chain
    double relative_speed = 0;  // fastest median on the region / this median
    double outside_share = 0;   // empty-kernel sweep median / this median
    bool matches_reference = false;
    bool compared = true;       // false: drawn without its reference (--no-reference)
    Picture picture;            // the kernel's picture; the reference's when unavailable
};

struct PairDifference {
    int region = 0;
    int first_kernel = 0;  // the pair is first_kernel and first_kernel + 1
    int64_t pixels = 0;
    bool from_models = false;  // the 3DNow! pair drawn by the models
    std::string note;
    Picture marked;  // the pixels that differ marked (DifferencePicture); empty: not drawn
};

// One kernel against another on the same region in this run, by their seconds.
struct KernelComparison {
    int region = 0, kernel = 0, base_kernel = 0;
    SampleComparison test;
    Measure measure = kWallTime;  // what the test compared
    std::string decided;          // its measure and threshold in words (DecidedBy)
    std::string note;
};

// What the run did, as every output reports it: the options say what was asked, this what
// was done.
struct RunRecord {
    int runs = 0;       // the timed rounds wanted: --runs, or its default for this machine
    int warmup = 0;     // the warm-up renders of each program
    uint32_t seed = 0;  // the seed of the interleaved order: --seed, or one from the clock
    bool emulated = false;  // an emulated processor: runs and warm-up set for it unless given
    int rounds_planned = 0;  // the rounds the run set out to time (a time limit plans them)
    int rounds_done = 0;     // the rounds every program finished: what the outputs hold
    bool interrupted = false;  // stopped by Ctrl-C before rounds_planned were done
    int empty_sweep_runs = 0;  // the empty-kernel sweep's timed runs (the fewest of any region)
};

struct Report {
    Machine machine;
    Options options;
    RunRecord record;
    std::string affinity;  // what was done to keep the run on one processor
    Summary empty_sweep[kRegionCount];  // the empty-kernel sweep per region
    bool region_measured[kRegionCount] = {false, false};
    std::vector<ProgramResult> programs;
    std::vector<PairDifference> differences;
    std::vector<KernelComparison> kernel_comparisons;
    Comparison comparison;
};

// The order of the timed runs of `items` programs in `rounds` rounds: interleaved, each
// round every item once in an order shuffled by a generator seeded with `seed`;
// otherwise every run of item 0, then of item 1, and so on.
std::vector<int> RunSchedule(int items, int rounds, uint32_t seed, bool interleaved);

// The pixels that differ between the two kernels of each precision, per region, where both
// were selected; the 3DNow! pair through its models when it cannot run here.
void FindPairDifferences(Report* report);

// The kernels of each precision against each other, and each 3DNow! kernel against x87a,
// on each region where both were timed.
void CompareKernels(Report* report);

// Why the program's runs are unstable (wall time, with processor time to tell why), or "".
std::string UnstableReason(const ProgramResult& c);

// The case of a kernel on a region, or null.
const ProgramResult* FindProgram(const Report& report, int kernel, int region);

// The run as its result file holds it: what a later comparison reads back.
SavedResult RunAsResult(const Report& report);
// This run against a saved result (--compare).
Comparison CompareWithSavedResult(const Report& report, const SavedResult& base);
