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
    // The files merge writes, in the order they are written (FormatMergeOutput).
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
    std::vector<MergeCell> cells;  // one per program of the merge
    // Every compared program moved alike against the base (CommonShift), or "".
    std::string common_shift;
};

struct Merge {
    std::vector<MergedMachine> machines;
    std::vector<std::string> programs;  // every program any result timed, the suite's order
    size_t base = 0;
};

// The index of `program` among the merge's programs, or -1.
int ProgramIndex(const Merge& merge, const std::string& program);
// The program `program` (an index into Merge::programs) as machine `m` timed it, or null
// where it did not time it.
const ProgramResult* MergedProgramOf(const MergedMachine& m, size_t program);
// Loads and sets the results side by side, each comparable one against the base. Returns
// "" or a message naming the problem: a file that cannot be read, or that contradicts its
// own runs' samples (LoadResultFile), is refused here.
std::string BuildMerge(const MergeOptions& options, Merge* merge);
