// Two results compared program by program: a run against a saved base (--compare), or two
// saved results (merge).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "result.h"
#include "result_file.h"
#include "stats.h"

// What a verdict rested on, in words, from the measure and threshold the test used:
// "core cycles, 0.5 %", "processor time, 2 % (core cycles on one side only)".
std::string DecidedBy(const Deciding& deciding, double threshold);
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

// One program of two results compared: the runs per iteration on the deciding measure,
// each side divided by its own iteration count.
struct ComparedProgram {
    std::string program;
    size_t base_index = 0, run_index = 0;  // the program in each side's Result::programs
    Deciding deciding;                 // the measure the test compared, and why not a better one
    // The test of the runs per iteration, base against the other side: its ratio is the
    // other's median / the base's on the deciding measure. "no test" where a side has no
    // runs' samples (then ratio is that of the medians of wall time the files state).
    SampleComparison test;
};
// Its measure and threshold in words (DecidedBy), or "no test (why)".
std::string ComparedDecided(const ComparedProgram& p);
// Whether ComparedDecided gives the two the same words, told without making them.
bool SameDecided(const ComparedProgram& a, const ComparedProgram& b);
// Its result in a sentence to quote (QuotableNote), naming the other side "the base".
std::string ComparedNote(const ComparedProgram& p);

struct Comparison {
    bool given = false;
    Result base;                       // the saved result compared with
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
ComparedProgram CompareProgram(const ProgramResult& base, const ProgramResult& run,
                               const char* base_words = "the saved result");
// Every program compared faster, or every one slower, by ratios within 2 % of one another
// on the same processor: a note that the machine's speed may have changed; "" otherwise.
std::string CommonShift(const std::vector<ComparedProgram>& programs, bool same_processor);
// The programs of `run` against the same programs of `base`, in the run's order.
Comparison CompareResults(const Result& base, const Result& run);
