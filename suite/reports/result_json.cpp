// The result file of a run, written as JSON: every figure with nine significant digits,
// a figure that does not exist as null.
#include "result_json.h"

#include "result_format.h"
#include "system.h"

static std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            out += Format("\\u%04x", ch);
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

static std::string JsonNumber(double value) { return Format("%.9g", value); }

// A figure that does not exist (0: no time-stamp counter) is null.
static std::string JsonFigure(double value) {
    return value > 0 ? JsonNumber(value) : std::string("null");
}

// `"key": `, the name of a member before its value.
static std::string Key(const char* key) { return std::string("\"") + key + "\": "; }
// `, "key": `, a member after the first.
static std::string Next(const char* key) { return ", " + Key(key); }

static std::string JsonBool(bool value) { return value ? "true" : "false"; }

static std::string JsonSummary(const Summary& s, const std::vector<double>* samples = nullptr) {
    std::string out = "{" + Key(key::kMedian) + JsonNumber(s.median) + Next(key::kMin) +
                      JsonNumber(s.min) + Next(key::kMax) + JsonNumber(s.max);
    out += Next(key::kMad) + JsonNumber(s.mad) + Next(key::kRelativeMad) + JsonNumber(s.relative_mad);
    out += Next(key::kOutliers) + std::to_string(s.outliers);
    if (samples) {
        out += Next(key::kSamples) + "[";
        for (size_t i = 0; i < samples->size(); ++i) out += (i ? ", " : "") + JsonNumber((*samples)[i]);
        out += "]";
    }
    return out + "}";
}

static std::string JsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + JsonString(texts[i]);
    return out + "]";
}

// A comparison of two sets of samples: ratio, interval, test and verdict.
static std::string JsonTest(const SampleComparison& t, Measure measure) {
    std::string out = Next(key::kMeasure) + JsonString(MeasureName(measure));
    out += Next(key::kRatioOfMedians) + JsonFigure(t.ratio);
    out += Next(key::kRatioInterval) +
           (t.low > 0 ? "[" + JsonNumber(t.low) + ", " + JsonNumber(t.high) + "]" : std::string("null"));
    out += Next(key::kConfidence) + JsonNumber(1 - kTestLevel);
    out += Next(key::kPracticalThreshold) + JsonNumber(t.threshold);
    out += Next(key::kBaseRuns) + std::to_string(t.base_count) + Next(key::kRuns) + std::to_string(t.count);
    out += Next(key::kMannWhitneyU) + JsonNumber(t.u);
    out += Next(key::kPValue) + JsonNumber(t.p);
    out += Next(key::kPExact) + JsonBool(t.exact);
    out += Next(key::kReason) + (t.reason.empty() ? std::string("null") : JsonString(t.reason));
    return out;
}

static std::string JsonComparison(const Comparison& c) {
    std::string out = "{" + Key(key::kBaseFile) + JsonString(c.file);
    out += Next(key::kBaseProcessor) + JsonString(c.base_processor);
    out += Next(key::kBaseOs) + (c.base_os.empty() ? std::string("null") : JsonString(c.base_os));
    out += Next(key::kSameProcessor) + JsonBool(c.same_processor);
    out += Next(key::kPrograms) + "[";
    for (size_t i = 0; i < c.programs.size(); ++i) {
        const ComparedProgram& p = c.programs[i];
        out += i ? ",\n      {" : "\n      {";
        out += Key(key::kProgram) + JsonString(p.program);
        out += Next(key::kBaseNsPerIteration) + JsonNumber(p.base_ns);
        out += Next(key::kNsPerIteration) + JsonNumber(p.ns);
        out += Next(key::kNsRatio) + JsonFigure(p.base_ns > 0 ? p.ns / p.base_ns : 0);
        out += Next(key::kBaseNsRange) + "[" + JsonNumber(p.base_ns_min) + ", " + JsonNumber(p.base_ns_max) + "]";
        out += Next(key::kNsRange) + "[" + JsonNumber(p.ns_min) + ", " + JsonNumber(p.ns_max) + "]";
        out += Next(key::kBaseTscTicksPerIteration) + JsonFigure(p.base_ticks);
        out += Next(key::kTscTicksPerIteration) + JsonFigure(p.ticks);
        out += Next(key::kTicksRatio) +
               JsonFigure(p.base_ticks > 0 && p.ticks > 0 ? p.ticks / p.base_ticks : 0);
        out += Next(key::kBaseCyclesPerIteration) + JsonFigure(p.base_cycles);
        out += Next(key::kCyclesPerIteration) + JsonFigure(p.cycles);
        out += Next(key::kCyclesRatio) +
               JsonFigure(p.base_cycles > 0 && p.cycles > 0 ? p.cycles / p.base_cycles : 0);
        out += JsonTest(p.test, p.measure);
        out += Next(key::kVerdict) + JsonString(p.verdict);
        out += Next(key::kNote) + JsonString(p.note) + "}";
    }
    out += "\n    ]" + Next(key::kCommonShift) +
           (c.common_shift.empty() ? std::string("null") : JsonString(c.common_shift));
    out += Next(key::kOnlyInBase) + JsonStrings(c.only_in_base);
    out += Next(key::kOnlyInRun) + JsonStrings(c.only_in_run) + "}";
    return out;
}

// The clock from the chain of dependent adds, or null where it was not measured.
static std::string JsonCoreClock(const Machine& m) {
    const CoreClock& c = m.core_clock;
    if (c.hz <= 0) return "null";
    std::string out = "{" + Key(key::kMethod) + JsonString("chain of dependent 32-bit integer adds");
    out += Next(key::kCyclesPerAdd) + JsonNumber(c.cycles_per_add);
    out += Next(key::kChainAdds) + std::to_string(c.chain_adds);
    out += Next(key::kHz) + JsonNumber(c.hz) + Next(key::kMhz) + JsonNumber(c.hz / 1e6);
    out += Next(key::kRelativeMad) + JsonNumber(c.relative_mad);
    out += Next(key::kMinHz) + JsonNumber(c.min_hz) + Next(key::kMaxHz) + JsonNumber(c.max_hz);
    out += Next(key::kRounds) + std::to_string(c.rounds);
    out += Next(key::kCounterRatio) + JsonFigure(m.tsc_hz > 0 ? c.hz / m.tsc_hz : 0);
    out += Next(key::kCounterCountsCycles) + JsonBool(m.counter_counts_cycles);
    return out + "}";
}

static std::string JsonMachine(const Report& r) {
    const Machine& m = r.machine;
    std::string out = "{" + Key(key::kLabel) +
                      (r.options.label.empty() ? std::string("null") : JsonString(r.options.label));
    out += Next(key::kProcessor) + JsonString(m.processor);
    out += Next(key::kVendor) + JsonString(m.vendor);
    if (m.has_cpuid) {
        out += Next(key::kCpuid) + "{" + Key(key::kVendor) + JsonString(m.vendor) +
               Next(key::kFamily) + std::to_string(m.family) + Next(key::kModel) +
               std::to_string(m.model) + Next(key::kStepping) + std::to_string(m.stepping) +
               Next(key::kBrand) + (m.brand.empty() ? std::string("null") : JsonString(m.brand)) + "}";
    } else {
        out += Next(key::kCpuid) + "null";
    }
    out += Next(key::kHas3DNow) + JsonBool(m.has_3dnow);
    out += Next(key::kProbe) + JsonString(m.probe);
    out += Next(key::kBuild) + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += Next(key::kEmulated) + JsonBool(m.emulated);
    out += Next(key::kEmulationEvidence) +
           (m.emulated ? JsonString(m.emulation_evidence) : std::string("null"));
    out += Next(key::kTimings) + (m.emulated ? "\"emulated, not comparable\"" : "\"native\"");
    out += Next(key::kOs) + JsonString(m.os);
    out += Next(key::kCompiler) + JsonString(m.compiler);
    out += Next(key::kTscHz) + JsonFigure(m.tsc_hz);
    out += Next(key::kTscMhz) + JsonFigure(m.tsc_hz / 1e6);
    out += Next(key::kCoreClock) + JsonCoreClock(m);
    return out + "}";
}

static std::string JsonSettings(const Report& r) {
    std::string out = "{" + Key(key::kWidth) + std::to_string(kScreenWidth);
    out += Next(key::kHeight) + std::to_string(kScreenHeight);
    out += Next(key::kMaxIterations) + std::to_string(kMaxIterations);
    out += Next(key::kRuns) + std::to_string(r.record.rounds_done);
    out += Next(key::kWarmup) + std::to_string(r.record.warmup);
    out += Next(key::kClock) + JsonString(kClockName);
    out += Next(key::kOrder) + (r.options.interleaved ? "\"interleaved\"" : "\"sequential\"");
    out += Next(key::kSeed) + std::to_string(r.record.seed);
    out += Next(key::kAffinity) + JsonString(r.affinity);
    out += Next(key::kProcessorClock) +
           (kProcessorClockName[0] ? JsonString(kProcessorClockName) : std::string("null"));
    if (r.record.interrupted) {
        out += Next(key::kInterrupted) + "{" + Key(key::kRoundsDone) + std::to_string(r.record.rounds_done) +
               Next(key::kRoundsPlanned) + std::to_string(r.record.rounds_planned) + "}";
    }
    return out + "}";
}

// `sweep_measured`: the empty-kernel sweep of the program's region was timed.
static std::string JsonCase(const ProgramResult& c, bool sweep_measured) {
    const KernelName& k = kKernelNames[c.kernel];
    std::string out = "{" + Key(key::kProgram) + JsonString(ProgramName(c.kernel, c.region));
    out += Next(key::kKernel) + JsonString(k.kernel);
    out += Next(key::kRegion) + JsonString(kRegionNames[c.region].name);
    out += Next(key::kReference) + JsonString(k.reference);
    if (!c.available) {
        out += Next(key::kAvailable) + "false" + Next(key::kReason) + JsonString(c.reason);
        // Every figure of an unavailable program is null.
        for (const char* figure : {key::kIterations, key::kSeconds, key::kNsPerIteration,
                                   key::kTscTicksPerIteration, key::kCycles,
                                   key::kCyclesPerIteration, key::kRelativeSpeed,
                                   key::kOutsideKernelShare, key::kPictureMatchesReference})
            out += Next(figure) + "null";
        return out + "}";
    }
    out += Next(key::kAvailable) + "true";
    out += Next(key::kIterations) + std::to_string(c.iterations);
    out += Next(key::kSeconds) + JsonSummary(c.seconds, &c.samples);
    const std::string unstable = UnstableReason(c);
    out += Next(key::kProcessorSeconds) +
           (c.processor_samples.empty() ? std::string("null")
                                        : JsonSummary(c.processor_seconds, &c.processor_samples));
    out += Next(key::kUnstable) + (unstable.empty() ? std::string("null") : JsonString(unstable));
    out += Next(key::kNsPerIteration) + JsonNumber(c.ns_per_iteration);
    out += Next(key::kTscTicksPerIteration) + JsonFigure(c.ticks_per_iteration);
    out += Next(key::kCycles) +
           (c.cycle_samples.empty() ? std::string("null") : JsonSummary(c.cycles, &c.cycle_samples));
    out += Next(key::kCyclesPerIteration) + JsonFigure(c.cycles_per_iteration);
    out += Next(key::kRelativeSpeed) + JsonNumber(c.relative_speed);
    out += Next(key::kOutsideKernelShare) + (sweep_measured ? JsonNumber(c.outside_share) : "null");
    out += Next(key::kPictureMatchesReference) +
           (!c.compared ? "null" : c.matches_reference ? "true" : "false");
    return out + "}";
}

std::string FormatJson(const Report& r) {
    const Machine& m = r.machine;
    std::string out = "{\n  " + Key(key::kSuiteVersion) + JsonString(kSuiteVersion) + ",\n";
    out += "  " + Key(key::kSuite) + "{" + Key(key::kVersion) + JsonString(kSuiteVersion);
    out += Next(key::kKernels) + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += Next(key::kEmulated) + JsonBool(m.emulated) + "},\n";
    out += "  " + Key(key::kMachine) + JsonMachine(r) + ",\n";
    out += "  " + Key(key::kSettings) + JsonSettings(r) + ",\n";
    out += "  " + Key(key::kResults) + "[";
    for (size_t i = 0; i < r.programs.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + JsonCase(r.programs[i], r.region_measured[r.programs[i].region]);
    out += "\n  ],\n  " + Key(key::kEmptyKernelSweep) + "[";
    bool first = true;
    for (int g = 0; g < kRegionCount; ++g) {
        if (!r.region_measured[g]) continue;
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += Key(key::kRegion) + JsonString(kRegionNames[g].name);
        out += Next(key::kRuns) + std::to_string(r.record.empty_sweep_runs);
        out += Next(key::kSeconds) + JsonSummary(r.empty_sweep[g]) + "}";
    }
    out += "\n  ],\n  " + Key(key::kPixelDifferences) + "[";
    for (size_t i = 0; i < r.differences.size(); ++i) {
        const PairDifference& d = r.differences[i];
        out += i ? ",\n    {" : "\n    {";
        out += Key(key::kRegion) + JsonString(kRegionNames[d.region].name);
        out += Next(key::kKernels) + "[" + JsonString(kKernelNames[d.first_kernel].kernel) + ", " +
               JsonString(kKernelNames[d.first_kernel + 1].kernel) + "]";
        out += Next(key::kPixels) + std::to_string(d.pixels);
        out += Next(key::kDrawnBy) + (d.from_models ? "\"models\"" : "\"kernels\"");
        out += Next(key::kNote) + (d.note.empty() ? std::string("null") : JsonString(d.note)) + "}";
    }
    out += "\n  ],\n  " + Key(key::kKernelComparisons) + "[";
    for (size_t i = 0; i < r.kernel_comparisons.size(); ++i) {
        const KernelComparison& k = r.kernel_comparisons[i];
        out += i ? ",\n    {" : "\n    {";
        out += Key(key::kRegion) + JsonString(kRegionNames[k.region].name);
        out += Next(key::kKernel) + JsonString(kKernelNames[k.kernel].kernel);
        out += Next(key::kAgainst) + JsonString(kKernelNames[k.base_kernel].kernel);
        out += JsonTest(k.test, k.measure);
        out += Next(key::kVerdict) + JsonString(k.test.verdict);
        out += Next(key::kNote) + JsonString(k.note) + "}";
    }
    out += "\n  ]";
    if (r.comparison.given) out += ",\n  " + Key(key::kComparison) + JsonComparison(r.comparison);
    out += "\n}\n";
    return out;
}
