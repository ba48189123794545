// A saved result (the JSON file of a run, --json) as the suite reads it back: for
// --compare and for merge. Files of every earlier version are read; what they lack is left
// at its "not recorded" value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One program of a saved result, when it was available.
struct SavedProgram {
    std::string program;
    int64_t iterations = 0;
    double median = 0, min = 0, max = 0;  // seconds
    double ticks_per_iteration = 0;       // 0 when null or missing
    std::vector<double> samples;          // seconds; empty in files without them
    std::vector<double> processor_samples;  // the thread's processor time; empty: none
    double cycles_per_iteration = 0;      // 0 when null or missing
    std::vector<double> cycle_samples = {};  // core cycles of each run; empty: none
    int picture_matches = -1;             // 1 yes, 0 no, -1 not recorded
};
struct SavedResult {
    std::string file, processor, os;
    std::vector<SavedProgram> programs;  // the available ones
    // What a merge also reads; files of older versions lack some of it.
    std::string label;          // "" when none was given
    std::string suite_version;  // "" when not recorded
    std::string kernels;        // "assembly", "portable" or "" when not recorded
    bool emulated = false;
    std::string emulation_evidence;
    double tsc_hz = 0;          // 0 when none or not recorded
    double core_hz = 0;         // the core clock the chain measured; 0: none or not recorded
    std::string cpuid;          // "AuthenticAMD family 5 model 8 stepping 12", or ""
    // A run stopped by Ctrl-C: its figures come from the rounds done of those planned.
    bool interrupted = false;
    int rounds_done = 0, rounds_planned = 0;
};

// What every output says of a run stopped by Ctrl-C after `done` rounds of `planned`.
std::string InterruptedText(int done, int planned);

// What the suite reads of a saved result at most: a result of thousands of runs per
// program still holds less than a tenth of it.
constexpr size_t kMaxResultFileBytes = 4u << 20;

// Reads and checks a saved result. `programs` are the programs this run will time; a base
// that shares none of them is refused. Returns "" or a message naming the problem.
std::string LoadSavedResult(const std::string& path, const std::vector<std::string>& programs,
                         SavedResult* base);
// Reads and checks a saved result, whatever programs it has. Returns "" or a message.
std::string LoadResultFile(const std::string& path, SavedResult* result);
