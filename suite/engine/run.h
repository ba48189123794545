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
#include "result.h"
#include "result_file.h"
#include "stats.h"

struct PairDifference {
    int region = 0;
    int first_kernel = 0;  // the pair is first_kernel and first_kernel + 1
    int64_t pixels = 0;
    bool from_models = false;  // the 3DNow! pair drawn by the models
    std::string note;
    Picture marked;  // the pixels that differ marked (DifferencePicture); empty: not drawn
};

// One kernel against another on the same region in this run, by their renders' samples.
struct KernelComparison {
    int region = 0, kernel = 0, base_kernel = 0;
    SampleComparison test;   // its ratio: the kernel's median / the base kernel's
    Deciding deciding;       // the measure the test compared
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
    // What the run measured, as its result file holds it and a later --compare or merge
    // reads it back: every selected program, available or not, in the run's order.
    Result result;
    // Each program's picture, in the order of result.programs: the kernel's, or the
    // reference's when the kernel is unavailable.
    std::vector<Picture> pictures;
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

// The case of a kernel on a region, or null.
const ProgramResult* FindProgram(const Report& report, int kernel, int region);

// The measure that decides between the programs of one region in this run: core cycles
// where every available one has them, else processor time, else wall time.
Deciding RegionMeasure(const Report& report, int region);
// The fastest median of the region's programs on the region's measure / this program's:
// 1 for the fastest. 0 for an unavailable program.
double SpeedAgainstFastest(const Report& report, const ProgramResult& p);
// The share of the program's render (wall time) that the same sweep with an empty kernel
// takes; 0 where the region's empty-kernel sweep was not measured.
double OutsideShare(const Report& report, const ProgramResult& p);

// The run's identity as its result holds it: the machine and the label.
void RecordIdentity(Report* report);
// This run against a saved result (--compare).
Comparison CompareWithSavedResult(const Report& report, const Result& base);
