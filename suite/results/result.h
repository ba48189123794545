// A result: what one run of the suite measured on one machine, the same whether the run
// just ended or its file was read back. A run produces one, --compare sets two side by
// side and merge many. Each program holds its runs' samples once, one list per measure;
// every median, spread and per-iteration figure is derived from them by the functions
// below, and the outputs take their figures from one list (kFigures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "processor_model.h"
#include "stats.h"

// What a sample measures: the render's wall time and the thread's processor time (seconds),
// the time-stamp counter's ticks, and core clock cycles (the processor time at the clock
// that the chain of dependent adds measured around the render).
enum Measure { kWallTime, kProcessorTime, kCounterTicks, kCoreCycles, kMeasureCount };
// "wall time", "processor time", "counter ticks", "core cycles".
const char* MeasureName(Measure measure);
// The measure in a word, as narrow as a figure for a table's cell: "wall", "cpu" (processor
// time), "ticks", "cycles".
const char* MeasureWord(Measure measure);

struct ProgramResult {
    std::string program;           // "bench-x87a-detail", as the file names it
    int kernel = -1, region = -1;  // -1: a program this version does not know
    bool available = false;
    std::string reason;            // why not, when unavailable
    int64_t iterations = 0;        // passes over the picture, from the reference results
    // Every timed run, in run order, one list per measure; a list is empty where that
    // measure was not taken. Whole pictures: seconds, ticks or cycles of one render.
    std::vector<double> samples[kMeasureCount];
    // A file of an early version holds no samples, only what it stated of them: the wall
    // time's median, min and max in seconds and the ticks' median per iteration. Read only
    // where the samples are missing; never set beside them.
    Summary stated_wall;
    double stated_ticks_per_iteration = 0;
    int picture_matches = -1;      // 1 the picture matched its reference, 0 not, -1 not compared
};

struct Result {
    std::string file;            // the file it was read from; "" for the run itself
    std::string label;           // the user's name for the machine; "" when none was given
    std::string processor, os;
    std::string cpuid;           // "AuthenticAMD family 5 model 8 stepping 12", or ""
    CpuIdentity cpu;             // the same, field by field, with the brand string
    std::string suite_version;   // "" when not recorded
    std::string kernels;         // "assembly", "portable" or "" when not recorded
    bool emulated = false;
    std::string emulation_evidence;
    double tsc_hz = 0;           // 0 when none or not recorded
    double core_hz = 0;          // the core clock the chain measured; 0: none or not recorded
    // A run stopped by Ctrl-C: its figures come from the rounds done of those planned.
    bool interrupted = false;
    int rounds_done = 0, rounds_planned = 0;
    std::vector<ProgramResult> programs;  // in the run's order, unavailable ones included
};

// ---- Figures of one program, from its samples ----

// The summary of the runs of `measure` (whole pictures); for an early file's wall time, the
// median, min and max it states. Zeros where the measure was not taken.
Summary MeasureSummary(const ProgramResult& p, Measure measure);
// The median of `measure` per iteration, in ns for the times, else in ticks or cycles; 0
// where there is none.
double PerIteration(const ProgramResult& p, Measure measure);
// Each run's figure of `measure` per iteration, in ns for the times, else in ticks or
// cycles; empty without samples.
std::vector<double> SamplesPerIteration(const ProgramResult& p, Measure measure);
// Why the program's runs are unstable (wall time, with processor time to tell why), or "".
std::string UnstableReason(const ProgramResult& p);

// ---- Two programs compared: one measure decides ----

// What decides a comparison of two programs (two kernels of one run, or one program of two
// results): core cycles where both have their samples, else processor time where both
// have it, else wall time; and why not a better one ("core cycles on one side only",
// "no core cycles, no processor time"), "" for core cycles.
struct Deciding {
    Measure measure = kWallTime;
    std::string why;
};
// The measure alone, without the words of why.
Measure DecidingMeasureOf(const ProgramResult& base, const ProgramResult& other);
Deciding DecidingMeasure(const ProgramResult& base, const ProgramResult& other);
// How many times as fast `other` is as `base` on `measure` (the deciding one): the
// base's median for the picture / the other's, as the kernels of one run are compared
// (their pictures differ by a few iterations). 0 where either has none.
double SpeedUp(const ProgramResult& base, const ProgramResult& other, Measure measure);

// ---- The list of figures every output walks ----

enum Better { kLowerIsBetter, kHigherIsBetter, kNeitherIsBetter };
struct Figure {
    const char* name;      // as people read it, the column's header: "cycles/iter"
    const char* unit;      // "cycles", "ns", "s", "" for a count or a share
    const char* json_key;  // its key in an entry of the result file's "results"; null: none
    const char* csv;       // its CSV column; null: none
    Better better;
    const char* format;    // printf format of its value for people
    // Its value for one available program; 0 or less where it does not exist.
    double (*value)(const ProgramResult& p);
};
// Each figure's value (result.cpp).
double CyclesPerIteration(const ProgramResult& p);
double NsPerIteration(const ProgramResult& p);
double RelativeMadPercent(const ProgramResult& p);
double MedianSeconds(const ProgramResult& p);
double MinSeconds(const ProgramResult& p);
double MaxSeconds(const ProgramResult& p);
double Iterations(const ProgramResult& p);
double TicksPerIteration(const ProgramResult& p);

// The figures people compare first lead; those the files hold follow.
inline const Figure kFigures[] = {
    {"cycles/iter", "cycles", "cycles_per_iteration", "cycles_per_iteration", kLowerIsBetter, "%.3f",
     CyclesPerIteration},
    {"ns/iter", "ns", "ns_per_iteration", "ns_per_iteration", kLowerIsBetter, "%.3f", NsPerIteration},
    {"+/-MAD", "%", nullptr, nullptr, kLowerIsBetter, "%.1f%%", RelativeMadPercent},
    {"median s", "s", nullptr, "median_s", kLowerIsBetter, "%.4f", MedianSeconds},
    {"min s", "s", nullptr, "min_s", kLowerIsBetter, "%.4f", MinSeconds},
    {"max s", "s", nullptr, "max_s", kLowerIsBetter, "%.4f", MaxSeconds},
    {"iterations", "", "iterations", "iterations", kNeitherIsBetter, "%.0f", Iterations},
    {"ticks/iter", "ticks", "tsc_ticks_per_iteration", "ticks_per_iteration", kLowerIsBetter, "%.3f",
     TicksPerIteration},
};
constexpr size_t kFigureCount = sizeof(kFigures) / sizeof(kFigures[0]);
// A figure's value with every digit the files keep: a count (a figure without a unit)
// whole, any other figure with nine significant digits; "" where it does not exist.
std::string FigureDigits(const Figure& f, const ProgramResult& p);

// The program named `program` in `result`, or null.
// Why programs could not run, each reason once for all the kernels it concerns:
// "3dnow-scalar and 3dnow-packed: unavailable: processor has no 3DNow! (...)".
std::vector<std::string> UnavailableLines(const std::vector<ProgramResult>& programs);

const ProgramResult* FindProgram(const Result& result, const std::string& program);
