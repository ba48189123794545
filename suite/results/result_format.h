// The result file's keys: the one definition the JSON writer (result_json.cpp) and the
// reader (result_file.cpp) share. The file's shape is described in docs/result-format.md
// and checked by result.schema.json.
#pragma once

namespace key {

// The top level.
constexpr const char* kSuiteVersion = "suite_version";
// The top-level "suite" object; its keys (kVersion, kKernels and the rest) are grouped below with
// those of "machine".
constexpr const char* kSuite = "suite";
constexpr const char* kMachine = "machine";
constexpr const char* kSettings = "settings";
constexpr const char* kResults = "results";
constexpr const char* kEmptyKernelSweep = "empty_kernel_sweep";
constexpr const char* kPixelDifferences = "pixel_differences";
constexpr const char* kKernelComparisons = "kernel_comparisons";
// The top-level "comparison" object takes the keys of the "comparison" group at the end, and its
// "programs" entries take the keys of the two-sample test.
constexpr const char* kComparison = "comparison";

// "suite" and "machine".
constexpr const char* kVersion = "version";
// This key also appears in each "pixel_differences" entry, alongside kRegion.
constexpr const char* kKernels = "kernels";
constexpr const char* kEmulated = "emulated";
constexpr const char* kLabel = "label";
constexpr const char* kProcessor = "processor";
constexpr const char* kVendor = "vendor";
constexpr const char* kCpuid = "cpuid";
constexpr const char* kFamily = "family";
constexpr const char* kModel = "model";
constexpr const char* kStepping = "stepping";
constexpr const char* kBrand = "brand";
constexpr const char* kL2Kb = "l2_kb";
constexpr const char* kBrandIndex = "brand_index";
constexpr const char* kHas3DNow = "has_3dnow";
constexpr const char* kProbe = "probe";
constexpr const char* kBuild = "build";
constexpr const char* kEmulationEvidence = "emulation_evidence";
constexpr const char* kTimings = "timings";
constexpr const char* kOs = "os";
constexpr const char* kCompiler = "compiler";
constexpr const char* kTscHz = "tsc_hz";
constexpr const char* kTscMhz = "tsc_mhz";
// "machine"'s "core_clock": the clock the chain of dependent adds measured over the rounds.
constexpr const char* kCoreClock = "core_clock";
constexpr const char* kMethod = "method";
constexpr const char* kCyclesPerAdd = "cycles_per_add";
constexpr const char* kChainAdds = "chain_adds";
constexpr const char* kHz = "hz";
constexpr const char* kMhz = "mhz";
constexpr const char* kMinHz = "min_hz";
constexpr const char* kMaxHz = "max_hz";
constexpr const char* kRounds = "rounds";
// The constant's name and its key differ. A reader matches only the string
// "core_clock_to_counter".
constexpr const char* kCounterRatio = "core_clock_to_counter";
constexpr const char* kCounterCountsCycles = "counter_counts_core_cycles";

// "settings".
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kMaxIterations = "max_iterations";
constexpr const char* kRuns = "runs";
constexpr const char* kWarmup = "warmup";
constexpr const char* kClock = "clock";
constexpr const char* kOrder = "order";
constexpr const char* kSeed = "seed";
constexpr const char* kAffinity = "affinity";
constexpr const char* kProcessorClock = "processor_clock";
constexpr const char* kInterrupted = "interrupted";  // only in a run stopped by Ctrl-C
constexpr const char* kRoundsDone = "rounds_done";
constexpr const char* kRoundsPlanned = "rounds_planned";

// An entry of "results".
constexpr const char* kProgram = "program";
// This key also appears in "kernel_comparisons" entries, and kRegion appears in those and in
// "pixel_differences" entries as well.
constexpr const char* kKernel = "kernel";
constexpr const char* kRegion = "region";
constexpr const char* kReference = "reference";
constexpr const char* kAvailable = "available";
constexpr const char* kReason = "reason";
constexpr const char* kIterations = "iterations";
// Each of the four measure keys, from here to kCycles, holds one object made of the
// median-to-samples keys below. kMeasureKeys lists them in this order, indexed by measure.
constexpr const char* kSeconds = "seconds";
constexpr const char* kProcessorSeconds = "processor_seconds";
constexpr const char* kUnstable = "unstable";
// This is a per-iteration figure, so LoadResultFile refuses one that the entry's own runs
// contradict.
constexpr const char* kNsPerIteration = "ns_per_iteration";
constexpr const char* kTscTicks = "tsc_ticks";
constexpr const char* kTscTicksPerIteration = "tsc_ticks_per_iteration";
constexpr const char* kCycles = "cycles";
constexpr const char* kCyclesPerIteration = "cycles_per_iteration";
constexpr const char* kRelativeSpeed = "relative_speed";
constexpr const char* kOutsideKernelShare = "outside_kernel_share";
constexpr const char* kPictureMatchesReference = "picture_matches_reference";

// "seconds", "processor_seconds", "tsc_ticks" and "cycles": the runs of one measure.
constexpr const char* kMedian = "median";
constexpr const char* kMin = "min";
constexpr const char* kMax = "max";
// kMad, kRelativeMad and kOutliers share their names with Summary's fields. There, relative_mad is
// mad / median (0 when the median is not above 0), and outliers counts samples more than 3 x
// 1.4826 MADs from the median. For example, a MAD of 0.01 s flags samples more than about 0.0445 s
// from the median.
constexpr const char* kMad = "mad";
constexpr const char* kRelativeMad = "relative_mad";
constexpr const char* kOutliers = "outliers";
constexpr const char* kSamples = "samples";

// An entry of "pixel_differences" (with kRegion, kKernels).
constexpr const char* kPixels = "pixels";
constexpr const char* kDrawnBy = "drawn_by";
constexpr const char* kNote = "note";

// A test of two sets of samples: an entry of "kernel_comparisons" (with kRegion, kKernel)
// and of the comparison's "programs".
constexpr const char* kAgainst = "against";
constexpr const char* kMeasure = "measure";
// kRatioOfMedians through kVerdict correspond to SampleComparison's figures: ratio, low and high,
// a confidence of 1 - kTestLevel (99 %), threshold, base_count, u, p, exact and verdict.
constexpr const char* kRatioOfMedians = "ratio_of_medians";
constexpr const char* kRatioInterval = "ratio_interval";
constexpr const char* kConfidence = "confidence";
// This is the margin the interval must lie wholly beyond: 0.005 within one run, 0.02 between
// separate runs. With 0.02, "faster" needs the interval's high end below 0.98, and "slower" needs
// its low end above 1.02.
constexpr const char* kPracticalThreshold = "practical_threshold";
constexpr const char* kBaseRuns = "base_runs";
constexpr const char* kMannWhitneyU = "mann_whitney_u";
constexpr const char* kPValue = "p_value";
constexpr const char* kPExact = "p_exact";
// CompareSamples sets "faster", "slower", or leaves the default "within noise" with a reason.
// QuotableNote also handles "no test".
constexpr const char* kVerdict = "verdict";

// "comparison".
constexpr const char* kBaseFile = "base_file";
constexpr const char* kBaseProcessor = "base_processor";
constexpr const char* kBaseOs = "base_os";
constexpr const char* kSameProcessor = "same_processor";
constexpr const char* kPrograms = "programs";
constexpr const char* kBaseNsPerIteration = "base_ns_per_iteration";
// kNsRatio, kTicksRatio and kCyclesRatio each sit after the base's per-iteration figure of the
// same measure, which they pair with.
constexpr const char* kNsRatio = "ns_ratio";
constexpr const char* kBaseNsRange = "base_ns_range";
constexpr const char* kNsRange = "ns_range";
constexpr const char* kBaseTscTicksPerIteration = "base_tsc_ticks_per_iteration";
constexpr const char* kTicksRatio = "ticks_ratio";
constexpr const char* kBaseCyclesPerIteration = "base_cycles_per_iteration";
constexpr const char* kCyclesRatio = "cycles_ratio";
constexpr const char* kCommonShift = "common_shift";
constexpr const char* kOnlyInBase = "only_in_base";
constexpr const char* kOnlyInRun = "only_in_run";

}  // namespace key

#include "result.h"

// The key of each measure's runs in an entry of "results" (seconds, processor_seconds,
// tsc_ticks, cycles).
constexpr const char* kMeasureKeys[kMeasureCount] = {key::kSeconds, key::kProcessorSeconds, key::kTscTicks,
                                                     key::kCycles};
