// bench-suite merge: two or more saved results set side by side without rendering.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "comparison.h"
#include "outputs.h"
#include "result.h"
#include "result_file.h"

struct MergeOptions {
    std::vector<std::string> files;
    // The files merge writes (FormatMergeOutput), in the order they are checked; the CSV
    // is written last.
    std::vector<Output> outputs = OutputList({"--markdown", "--html", "--csv", "--bbcode"});
    std::string base;
    bool full_paths = false;  // --full-paths: each file by its path as given
};

// One machine's place for one program of the merge. It holds no figure: every figure shown
// is derived from the program in the machine's result (MergedProgramOf).
struct MergeCell {
    int index = -1;     // the program in the machine's Result::programs; -1: not timed there
    std::string apart;  // why this program's figures are set apart, "" when comparable
    // Against the base, where both timed the program and neither is set apart: `comparison`
    // holds the test on the deciding measure, its ratio and its verdict.
    bool compared = false;
    ComparedProgram comparison;
};

struct MergedMachine {
    Result result;
    std::string name;   // "M1", "M2", ... in the order of the files
    // The file as the outputs name it: its base name (no folder of the user's machine in a
    // page meant to be passed on), or with --full-paths the path as given.
    std::string file;
    std::string label;  // the label, or the processor; made unique among the machines
    std::string apart;  // why the whole result is set apart, "" when comparable
    std::string model;  // ModelOf(result)
    std::vector<MergeCell> cells;  // one per program of the merge
    // Every compared program moved alike against the base (CommonShift), or "".
    std::string common_shift;
};

// The results of one processor model on one program's list, fastest first.
struct ModelGroup {
    std::string model;                 // ProcessorModelName, or "unknown processor"
    std::vector<size_t> machines;      // indices into Merge::machines, fastest first
    double median = 0, low = 0, high = 0;  // of their figures on the list's measure
};

// One program's comparable results ranked on one measure, grouped by processor model.
// Core cycles per iteration rank across machines whatever their clock; a result without
// core cycles (an earlier version's file) has only time, which depends on the clock, so
// it is ranked on a list of its own by wall time per iteration.
struct ProgramRanking {
    Measure measure = kCoreCycles;
    std::vector<ModelGroup> groups;    // fastest group (by its median) first
    std::vector<size_t> order;         // every machine on the list, fastest first
    std::vector<double> figure;        // per machine of the merge: its figure, 0 off the list
    // The base's standing where it is on the list: its rank (1 the fastest) of
    // order.size(), the share of the others it is faster than, and the machines whose
    // figures lie closest to its own.
    size_t base_rank = 0;              // 0: the base is not on this list
    double base_percentile = 0;
    std::vector<size_t> closest;
};

// A file that holds the very result of an earlier one (same machine, same samples): it is
// merged once, as the earlier file.
struct Duplicate {
    std::string kept, dropped;         // the files as the outputs name them
    std::string dropped_path;          // the dropped file as the command line gave it
    size_t machine = 0;                // the machine that holds the result
};

struct Merge {
    std::vector<MergedMachine> machines;
    std::vector<std::string> programs;  // every program any result timed, the suite's order
    size_t base = 0;
    std::vector<Duplicate> duplicates;
    // Per program: the list ranked on core cycles, then the list of those without them.
    std::vector<ProgramRanking> by_cycles, by_time;
    size_t models = 0;                 // processor models among the comparable results
};

// Two results of one machine: the same processor identity (CPUID's vendor, family, model,
// stepping and brand, or the processor's name where CPUID was not recorded) and the same
// label, or both without a label. Only of such a pair can a shift of every program be the
// machine's speed changing between the runs.
bool SameMachine(const Result& a, const Result& b);
// The name of a result's processor model: ProcessorModelName, "unknown processor" where
// nothing is known.
std::string ModelOf(const Result& r);

// The index of `program` among the merge's programs, or -1.
int ProgramIndex(const Merge& merge, const std::string& program);
// The program `program` (an index into Merge::programs) as machine `m` timed it, or null
// where it did not time it.
const ProgramResult* MergedProgramOf(const MergedMachine& m, size_t program);
// Loads and sets the results side by side, each comparable one against the base. Returns
// "" or a message naming the problem: a file that cannot be read, or that contradicts its
// own runs' samples (LoadResultFile), is refused here.
std::string BuildMerge(const MergeOptions& options, Merge* merge);
