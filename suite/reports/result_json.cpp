// The result file of a run, written as JSON: every sample exactly as measured, every
// figure derived from the samples with nine significant digits, a figure that does not
// exist as null.
#include "result_json.h"

#include "json_reader.h"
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

// Nine significant digits (%.9g) for every derived figure: 1234.56789012 is written as 1234.56789.
static std::string JsonNumber(double value) { return FormatNumber("%.9g", value); }

// A sample as it was measured: the fewest digits that read back as the same double, so
// that a reader's medians and per-iteration figures are those of the run that wrote it.
static std::string JsonSample(double value) {
    // %.15g is tried first because it gives the shorter text for values such as 0.1 and most
    // decimal readings; only when that text reads back as a different double is %.17g used, which
    // is always enough to read back a binary64 double exactly.
    std::string text = Format("%.15g", value);
    if (JsonStrtod(text.c_str(), nullptr) != value) text = Format("%.17g", value);
    return text;
}

// A figure that does not exist (0: no time-stamp counter) is null.
static std::string JsonFigure(double value) {
    // Only a positive value is a figure: zero, a negative value and NaN all fail the test and
    // become null.
    return value > 0 ? JsonNumber(value) : std::string("null");
}

// `"key": `, the name of a member before its value.
static std::string Key(const char* key) { return std::string("\"") + key + "\": "; }
// `, "key": `, a member after the first.
static std::string Next(const char* key) { return ", " + Key(key); }

static std::string JsonBool(bool value) { return value ? "true" : "false"; }

// An object of the median, min, max, MAD, relative MAD and outlier count, each written as a number
// even when zero; the raw samples follow only when `samples` is given, as JsonProgram does and the
// empty-kernel sweep does not.
static std::string JsonSummary(const Summary& s, const std::vector<double>* samples = nullptr) {
    std::string out = "{" + Key(key::kMedian) + JsonNumber(s.median) + Next(key::kMin) +
                      JsonNumber(s.min) + Next(key::kMax) + JsonNumber(s.max);
    out += Next(key::kMad) + JsonNumber(s.mad) + Next(key::kRelativeMad) + JsonNumber(s.relative_mad);
    out += Next(key::kOutliers) + std::to_string(s.outliers);
    if (samples) {
        out += Next(key::kSamples) + "[";
        for (size_t i = 0; i < samples->size(); ++i) out += (i ? ", " : "") + JsonSample((*samples)[i]);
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
    // Returns members without braces, each starting with ", ", so the caller must already have
    // opened an object and written its first member; JsonComparison and FormatJson both do so
    // before calling.
    std::string out = Next(key::kMeasure) + JsonString(MeasureName(measure));
    out += Next(key::kRatioOfMedians) + JsonFigure(t.ratio);
    // The interval is written only when its low end is positive; otherwise null.
    out += Next(key::kRatioInterval) +
           (t.low > 0 ? "[" + JsonNumber(t.low) + ", " + JsonNumber(t.high) + "]" : std::string("null"));
    // The confidence is derived from kTestLevel: a level of 0.05 would be written as 0.95.
    out += Next(key::kConfidence) + JsonNumber(1 - kTestLevel);
    out += Next(key::kPracticalThreshold) + JsonNumber(t.threshold);
    out += Next(key::kBaseRuns) + std::to_string(t.base_count) + Next(key::kRuns) + std::to_string(t.count);
    out += Next(key::kMannWhitneyU) + JsonNumber(t.u);
    out += Next(key::kPValue) + JsonNumber(t.p);
    out += Next(key::kPExact) + JsonBool(t.exact);
    // An empty reason means the test ran, and is written as null.
    out += Next(key::kReason) + (t.reason.empty() ? std::string("null") : JsonString(t.reason));
    return out;
}

// A program's range per iteration of one measure: "[min, max]".
static std::string JsonRange(const ProgramResult& p, Measure measure) {
    // The min and max are scaled by the ratio of the per-iteration figure to the median: a median
    // of 2.0 with 500 per iteration gives a factor of 250, so a min of 1.8 and a max of 2.4 become
    // [450, 600]; a median of zero gives [0, 0].
    const Summary s = MeasureSummary(p, measure);
    const double per = s.median > 0 ? PerIteration(p, measure) / s.median : 0;
    return "[" + JsonNumber(s.min * per) + ", " + JsonNumber(s.max * per) + "]";
}

// Two figures' ratio, or null where either is missing.
static std::string JsonRatio(double value, double base) {
    // A missing side makes the quotient 0, which JsonFigure turns into null; 300 against 200 gives
    // 1.5.
    return JsonFigure(value > 0 && base > 0 ? value / base : 0);
}

static std::string JsonComparison(const Comparison& c, const Result& run) {
    std::string out = "{" + Key(key::kBaseFile) + JsonString(c.base.file);
    out += Next(key::kBaseProcessor) + JsonString(c.base.processor);
    // An empty base system name is null rather than "".
    out += Next(key::kBaseOs) + (c.base.os.empty() ? std::string("null") : JsonString(c.base.os));
    out += Next(key::kSameProcessor) + JsonBool(c.same_processor);
    out += Next(key::kPrograms) + "[";
    for (size_t i = 0; i < c.programs.size(); ++i) {
        const ComparedProgram& p = c.programs[i];
        // Each compared program holds its index in the base's program list and in this run's, so
        // the two results need not list programs in the same order.
        const ProgramResult& b = c.base.programs[p.base_index];
        const ProgramResult& r = run.programs[p.run_index];
        out += i ? ",\n      {" : "\n      {";
        out += Key(key::kProgram) + JsonString(p.program);
        // Wall time is written with JsonNumber and so is always a number, while ticks and cycles
        // go through JsonFigure, where a machine without those counters gives null.
        out += Next(key::kBaseNsPerIteration) + JsonNumber(PerIteration(b, kWallTime));
        out += Next(key::kNsPerIteration) + JsonNumber(PerIteration(r, kWallTime));
        out += Next(key::kNsRatio) + JsonRatio(PerIteration(r, kWallTime), PerIteration(b, kWallTime));
        out += Next(key::kBaseNsRange) + JsonRange(b, kWallTime);
        out += Next(key::kNsRange) + JsonRange(r, kWallTime);
        out += Next(key::kBaseTscTicksPerIteration) + JsonFigure(PerIteration(b, kCounterTicks));
        out += Next(key::kTscTicksPerIteration) + JsonFigure(PerIteration(r, kCounterTicks));
        out += Next(key::kTicksRatio) + JsonRatio(PerIteration(r, kCounterTicks), PerIteration(b, kCounterTicks));
        out += Next(key::kBaseCyclesPerIteration) + JsonFigure(PerIteration(b, kCoreCycles));
        out += Next(key::kCyclesPerIteration) + JsonFigure(PerIteration(r, kCoreCycles));
        out += Next(key::kCyclesRatio) + JsonRatio(PerIteration(r, kCoreCycles), PerIteration(b, kCoreCycles));
        // The test's members join this program's object inline, after the cycle ratio.
        out += JsonTest(p.test, p.deciding.measure);
        out += Next(key::kVerdict) + JsonString(p.test.verdict);
        out += Next(key::kNote) + JsonString(ComparedNote(p)) + "}";
    }
    // Closes the program array on its own line before the members that follow it; an empty common
    // shift is null.
    out += "\n    ]" + Next(key::kCommonShift) +
           (c.common_shift.empty() ? std::string("null") : JsonString(c.common_shift));
    out += Next(key::kOnlyInBase) + JsonStrings(c.only_in_base);
    out += Next(key::kOnlyInRun) + JsonStrings(c.only_in_run) + "}";
    return out;
}

// The clock from the chain of dependent adds, or null where it was not measured.
static std::string JsonCoreClock(const Machine& m) {
    const CoreClock& c = m.core_clock;
    // A clock rate of zero or less means the add chain was not measured, so the whole member is
    // null.
    if (c.hz <= 0) return "null";
    std::string out = "{" + Key(key::kMethod) + JsonString("chain of dependent 32-bit integer adds");
    out += Next(key::kCyclesPerAdd) + JsonNumber(c.cycles_per_add);
    out += Next(key::kChainAdds) + std::to_string(c.chain_adds);
    out += Next(key::kHz) + JsonNumber(c.hz) + Next(key::kMhz) + JsonNumber(c.hz / 1e6);
    out += Next(key::kRelativeMad) + JsonNumber(c.relative_mad);
    out += Next(key::kMinHz) + JsonNumber(c.min_hz) + Next(key::kMaxHz) + JsonNumber(c.max_hz);
    out += Next(key::kRounds) + std::to_string(c.rounds);
    // The core clock over the counter's rate: 2e9 Hz against 1e9 Hz gives 2; null when the counter
    // rate is unknown.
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
    // The cpuid object appears only when the machine reports cpuid; otherwise the key holds null.
    // Within it, an empty brand and a negative L2 size or brand index are each null.
    if (m.has_cpuid) {
        out += Next(key::kCpuid) + "{" + Key(key::kVendor) + JsonString(m.vendor) +
               Next(key::kFamily) + std::to_string(m.family) + Next(key::kModel) +
               std::to_string(m.model) + Next(key::kStepping) + std::to_string(m.stepping) +
               Next(key::kBrand) + (m.brand.empty() ? std::string("null") : JsonString(m.brand)) +
               Next(key::kL2Kb) + (m.l2_kb < 0 ? std::string("null") : std::to_string(m.l2_kb)) +
               Next(key::kBrandIndex) +
               (m.brand_index < 0 ? std::string("null") : std::to_string(m.brand_index)) + "}";
    } else {
        out += Next(key::kCpuid) + "null";
    }
    out += Next(key::kHas3DNow) + JsonBool(m.has_3dnow);
    out += Next(key::kProbe) + JsonString(m.probe);
    out += Next(key::kBuild) + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += Next(key::kEmulated) + JsonBool(m.emulated);
    // The evidence is written only for an emulated run and is null otherwise.
    out += Next(key::kEmulationEvidence) +
           (m.emulated ? JsonString(m.emulation_evidence) : std::string("null"));
    out += Next(key::kTimings) + (m.emulated ? "\"emulated, not comparable\"" : "\"native\"");
    out += Next(key::kOs) + JsonString(m.os);
    out += Next(key::kCompiler) + JsonString(m.compiler);
    out += Next(key::kTscHz) + JsonFigure(m.tsc_hz);
    // Divided before the positive test, so an unknown counter rate of 0 still gives null.
    out += Next(key::kTscMhz) + JsonFigure(m.tsc_hz / 1e6);
    out += Next(key::kCoreClock) + JsonCoreClock(m);
    return out + "}";
}

static std::string JsonSettings(const Report& r) {
    std::string out = "{" + Key(key::kWidth) + std::to_string(kScreenWidth);
    out += Next(key::kHeight) + std::to_string(kScreenHeight);
    out += Next(key::kMaxIterations) + std::to_string(kMaxIterations);
    // The runs written are those completed, which for an interrupted run differ from those
    // planned.
    out += Next(key::kRuns) + std::to_string(r.record.rounds_done);
    out += Next(key::kWarmup) + std::to_string(r.record.warmup);
    out += Next(key::kClock) + JsonString(kClockName);
    out += Next(key::kOrder) + (r.options.interleaved ? "\"interleaved\"" : "\"sequential\"");
    out += Next(key::kSeed) + std::to_string(r.record.seed);
    out += Next(key::kAffinity) + JsonString(r.affinity);
    // An empty processor clock name is null.
    out += Next(key::kProcessorClock) +
           (kProcessorClockName[0] ? JsonString(kProcessorClockName) : std::string("null"));
    // The interrupted member is present only for an interrupted run.
    if (r.record.interrupted) {
        out += Next(key::kInterrupted) + "{" + Key(key::kRoundsDone) + std::to_string(r.record.rounds_done) +
               Next(key::kRoundsPlanned) + std::to_string(r.record.rounds_planned) + "}";
    }
    return out + "}";
}

// One program: who it is, then the runs of each measure with their summary, then the
// figures of kFigures that the file holds, then the run's own figures.
static std::string JsonProgram(const Report& r, const ProgramResult& p) {
    const KernelName& k = kKernelNames[p.kernel];
    std::string out = "{" + Key(key::kProgram) + JsonString(p.program);
    out += Next(key::kKernel) + JsonString(k.kernel);
    out += Next(key::kRegion) + JsonString(kRegionNames[p.region].name);
    out += Next(key::kReference) + JsonString(k.reference);
    out += Next(key::kAvailable) + JsonBool(p.available);
    // The reason member is present only for an unavailable program.
    if (!p.available) out += Next(key::kReason) + JsonString(p.reason);
    // Each measure takes its key from kMeasureKeys; a measure without samples is null, otherwise
    // its summary is written together with every sample.
    for (int m = 0; m < kMeasureCount; ++m) {
        const std::vector<double>& samples = p.samples[m];
        out += Next(kMeasureKeys[m]) +
               (samples.empty() ? std::string("null") : JsonSummary(Summarize(samples), &samples));
    }
    const std::string unstable = p.available ? UnstableReason(p) : "";
    // The unstable member is present only for an available program; it is absent for an
    // unavailable one, not null.
    if (p.available) out += Next(key::kUnstable) + (unstable.empty() ? std::string("null") : JsonString(unstable));
    // Figures without a JSON key are skipped. FigureDigits' text is inserted unquoted, so it must
    // already be JSON number text; an empty text or an unavailable program gives null.
    for (const Figure& f : kFigures) {
        if (!f.json_key) continue;
        const std::string digits = p.available ? FigureDigits(f, p) : "";
        out += Next(f.json_key) + (digits.empty() ? std::string("null") : digits);
    }
    out += Next(key::kRelativeSpeed) + (p.available ? JsonNumber(SpeedAgainstFastest(r, p)) : "null");
    // The outside-kernel share needs the empty sweep of this program's region, so it is null where
    // that region was not measured.
    out += Next(key::kOutsideKernelShare) +
           (p.available && r.region_measured[p.region] ? JsonNumber(OutsideShare(r, p)) : "null");
    // A negative picture_matches means no comparison was made and becomes null, as does an
    // unavailable program; otherwise it is a boolean.
    out += Next(key::kPictureMatchesReference) +
           (!p.available || p.picture_matches < 0 ? "null" : p.picture_matches ? "true" : "false");
    return out + "}";
}

// Writes the members in a fixed order: suite, machine, settings, per-program results, the
// empty-kernel sweep, pixel differences and kernel comparisons, then the comparison with another
// result file only when one was given. Each array puts its elements on their own indented lines.
std::string FormatJson(const Report& r) {
    const Machine& m = r.machine;
    std::string out = "{\n  " + Key(key::kSuiteVersion) + JsonString(kSuiteVersion) + ",\n";
    out += "  " + Key(key::kSuite) + "{" + Key(key::kVersion) + JsonString(kSuiteVersion);
    out += Next(key::kKernels) + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += Next(key::kEmulated) + JsonBool(m.emulated) + "},\n";
    out += "  " + Key(key::kMachine) + JsonMachine(r) + ",\n";
    out += "  " + Key(key::kSettings) + JsonSettings(r) + ",\n";
    out += "  " + Key(key::kResults) + "[";
    for (size_t i = 0; i < r.result.programs.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + JsonProgram(r, r.result.programs[i]);
    out += "\n  ],\n  " + Key(key::kEmptyKernelSweep) + "[";
    // A separate flag decides the separator because unmeasured regions are skipped, so the loop
    // index cannot tell which element comes first.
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
        // A difference names a pair of neighbouring kernels, first_kernel and first_kernel + 1, so
        // first_kernel must not be the last entry of kKernelNames.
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
        // Written through JsonTest, so the test's members join the object after "against".
        out += JsonTest(k.test, k.deciding.measure);
        out += Next(key::kVerdict) + JsonString(k.test.verdict);
        out += Next(key::kNote) + JsonString(k.note) + "}";
    }
    out += "\n  ]";
    // The comparison member is present only when a base file was given; its leading comma follows
    // the kernel comparisons' closing bracket.
    if (r.comparison.given) out += ",\n  " + Key(key::kComparison) + JsonComparison(r.comparison, r.result);
    out += "\n}\n";
    return out;
}
