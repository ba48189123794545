// What a run is asked to do: the settings the command line gives, with their defaults,
// and the programs they select. The run engine reads them; cli/options.cpp fills them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "outputs.h"

// Defaults: a full run on a current x86-64 processor stays under a minute. Under an
// emulator every render is tens of times slower and the times mean nothing, so there a
// run only draws and checks each picture once.
constexpr int kDefaultRuns = 5;
constexpr int kDefaultWarmup = 1;
constexpr int kEmulatedRuns = 1;
constexpr int kEmulatedWarmup = 0;
// The empty-kernel sweep takes a few milliseconds; it is timed at least this many times.
constexpr int kMinNothingRuns = 25;

struct Options {
    int runs = kDefaultRuns;
    int warmup = kDefaultWarmup;
    bool runs_given = false;
    bool warmup_given = false;
    bool kernels[kKernelCount] = {true, true, true, true};
    bool regions[kRegionCount] = {true, true};
    // The files the run writes, in the order they are written; each option's contents come
    // from FormatRunOutput.
    std::vector<Output> outputs = OutputList({"--json", "--markdown", "--html", "--csv", "--bbcode"});
    std::string images;   // the folder the PNG files go to; "" when not asked for
    std::string compare;  // a saved result to compare with
    std::string label;    // the user's name for the machine or the run; "" when not given
    uint32_t seed = 0;    // the order of the timed runs; from the clock unless given
    bool seed_given = false;
    double time_limit = 0;  // seconds the whole run may take (--time-limit); 0: no limit
    bool interleaved = true;  // false: every run of one program before the next (--order)
    bool help = false;
    bool no_reference = false;  // count on the kernels' own runs, draw no reference
    bool version = false;
    bool wide = false;  // the console table with every column and note (--wide)
};

// A program the options select: a kernel on a region.
struct ProgramPick {
    int kernel = 0, region = 0;
};
// Every selected kernel on every selected region, in the suite's order (kernel by kernel,
// each on its regions).
std::vector<ProgramPick> SelectedPrograms(const Options& options);
