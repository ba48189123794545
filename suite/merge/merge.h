// bench-suite merge: two or more saved results set side by side without rendering.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "comparison.h"
#include "outputs.h"
#include "result_file.h"

struct MergeOptions {
    std::vector<std::string> files;
    // The files merge writes, in the order they are written (FormatMergeOutput).
    std::vector<Output> outputs = OutputList({"--markdown", "--html", "--csv"});
    std::string base;
    bool full_paths = false;  // --full-paths: each file by its path as given
};

// One machine's figures for one program.
struct Cell {
    bool present = false;
    std::string apart;  // why this program's figure is set apart, "" when comparable
    int64_t iterations = 0;
    double seconds = 0;                  // median seconds for the picture
    double ns = 0, ns_min = 0, ns_max = 0;
    double ticks = 0, ticks_min = 0, ticks_max = 0;  // 0: no counter
    double cycles = 0, cycles_min = 0, cycles_max = 0;  // core cycles; 0: not measured
    int picture_matches = -1;
    SavedProgram saved;  // the program as its file holds it
    // Against the base machine; 0 and "" where there is no ratio.
    double ns_ratio = 0, ticks_ratio = 0, cycles_ratio = 0;
    std::string verdict;
    ComparedProgram compared;  // the comparison that gave the verdict, where there is one
};

struct MergedMachine {
    SavedResult result;
    std::string name;   // "M1", "M2", ... in the order of the files
    // The file as the outputs name it: its base name (no folder of the user's machine in a
    // page meant to be passed on), or with --full-paths the path as given.
    std::string file;
    std::string label;  // the label, or the processor; made unique among the machines
    std::string apart;  // why the whole result is set apart, "" when comparable
    std::vector<Cell> cells;  // one per program of the merge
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
// Loads and sets the results side by side, each comparable one against the base. Returns
// "" or a message naming the problem.
std::string BuildMerge(const MergeOptions& options, Merge* merge);
