// The result file of a run, written as JSON: every figure with nine significant digits,
// a figure that does not exist as null.
#include "result_json.h"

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

// Nine significant digits, with an exponent when %g picks one: 1234567891.5 is written
// "1.23456789e+09". Zero and negatives print as numbers here; only JsonFigure turns them into
// null.
static std::string JsonNumber(double value) { return Format("%.9g", value); }

// A figure that does not exist (0: no time-stamp counter) is null.
static std::string JsonFigure(double value) {
    // Negatives also become null. For example, a tsc_hz of 0 makes both "tsc_hz" and "tsc_mhz"
    // null.
    return value > 0 ? JsonNumber(value) : std::string("null");
}

// Without `samples` there is no "samples" key, as in the empty-kernel sweep; LoadResultFile's
// ReadSamples accepts a missing list.
static std::string JsonSeconds(const Seconds& s, const std::vector<double>* samples = nullptr) {
    std::string out = "{\"median\": " + JsonNumber(s.median) + ", \"min\": " +
                      JsonNumber(s.min) + ", \"max\": " + JsonNumber(s.max);
    out += ", \"mad\": " + JsonNumber(s.mad) + ", \"relative_mad\": " + JsonNumber(s.relative_mad);
    out += Format(", \"outliers\": %d", s.outliers);
    if (samples) {
        out += ", \"samples\": [";
        // The first item gets no separator and each later one gets ", ", so an empty list is
        // written "[]".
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
static std::string JsonTest(const SampleComparison& t, bool processor_time) {
    // Returns fields to splice into an object the caller has already opened, so it starts with ",
    // " and adds no braces. The caller appends verdict and note and then closes the object.
    std::string out = std::string(", \"measure\": ") +
                      (processor_time ? "\"processor time\"" : "\"wall time\"");
    out += ", \"ratio_of_medians\": " + JsonFigure(t.ratio);
    out += ", \"ratio_interval\": " +
           (t.low > 0 ? "[" + JsonNumber(t.low) + ", " + JsonNumber(t.high) + "]" : std::string("null"));
    // Written as a confidence: a kTestLevel of 0.05 gives 0.95.
    out += ", \"confidence\": " + JsonNumber(1 - kTestLevel);
    out += ", \"practical_threshold\": " + JsonNumber(t.threshold);
    out += Format(", \"base_runs\": %d, \"runs\": %d", t.base_count, t.count);
    out += ", \"mann_whitney_u\": " + JsonNumber(t.u);
    out += ", \"p_value\": " + JsonNumber(t.p);
    out += std::string(", \"p_exact\": ") + (t.exact ? "true" : "false");
    // An empty reason is written as null rather than as "".
    out += ", \"reason\": " + (t.reason.empty() ? std::string("null") : JsonString(t.reason));
    return out;
}

static std::string JsonComparison(const Comparison& c) {
    // LoadResultFile stores "" when the saved file had no "os" string, so this writes null for it.
    std::string out = "{\"base_file\": " + JsonString(c.file);
    out += ", \"base_processor\": " + JsonString(c.base_processor);
    out += ", \"base_os\": " + (c.base_os.empty() ? std::string("null") : JsonString(c.base_os));
    out += std::string(", \"same_processor\": ") + (c.same_processor ? "true" : "false");
    out += ", \"programs\": [";
    for (size_t i = 0; i < c.programs.size(); ++i) {
        const ComparedProgram& p = c.programs[i];
        // The first entry opens on a new line with no comma, and later ones with ",\n". Each entry
        // sits on its own indented line.
        out += i ? ",\n      {" : "\n      {";
        out += "\"program\": " + JsonString(p.program);
        out += ", \"base_ns_per_iteration\": " + JsonNumber(p.base_ns);
        out += ", \"ns_per_iteration\": " + JsonNumber(p.ns);
        // The ratio is worked out here: a base of 200 ns and this run's 150 ns give 0.75. A base
        // of 0 passes 0, which JsonFigure writes as null.
        out += ", \"ns_ratio\": " + JsonFigure(p.base_ns > 0 ? p.ns / p.base_ns : 0);
        out += ", \"base_ns_range\": [" + JsonNumber(p.base_ns_min) + ", " + JsonNumber(p.base_ns_max) + "]";
        out += ", \"ns_range\": [" + JsonNumber(p.ns_min) + ", " + JsonNumber(p.ns_max) + "]";
        out += ", \"base_tsc_ticks_per_iteration\": " + JsonFigure(p.base_ticks);
        out += ", \"tsc_ticks_per_iteration\": " + JsonFigure(p.ticks);
        // Both sides need a positive tick count, since a side with no time-stamp counter holds 0;
        // otherwise the ratio is null.
        out += ", \"ticks_ratio\": " +
               JsonFigure(p.base_ticks > 0 && p.ticks > 0 ? p.ticks / p.base_ticks : 0);
        out += JsonTest(p.test, p.processor_time);
        out += ", \"verdict\": " + JsonString(p.verdict);
        out += ", \"note\": " + JsonString(p.note) + "}";
    }
    // Closes the programs list. An empty common_shift is written as null.
    out += "\n    ], \"common_shift\": " +
           (c.common_shift.empty() ? std::string("null") : JsonString(c.common_shift));
    out += ", \"only_in_base\": " + JsonStrings(c.only_in_base);
    out += ", \"only_in_run\": " + JsonStrings(c.only_in_run) + "}";
    return out;
}

std::string FormatJson(const Report& r) {
    const Machine& m = r.machine;
    // The version appears both at the top and inside "suite". ReadIdentity reads the top-level
    // one, and it takes "kernels" and "emulated" from "suite", falling back to "build" and
    // "emulated" under "machine", which this function also writes with the same values.
    std::string out = "{\n  \"suite_version\": " + JsonString(kSuiteVersion) + ",\n";
    out += "  \"suite\": {\"version\": " + JsonString(kSuiteVersion);
    out += std::string(", \"kernels\": ") + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += std::string(", \"emulated\": ") + (m.emulated ? "true" : "false") + "},\n";
    out += "  \"machine\": {\"label\": " +
           (r.options.label.empty() ? std::string("null") : JsonString(r.options.label));
    out += ", \"processor\": " + JsonString(m.processor);
    out += ", \"vendor\": " + JsonString(m.vendor);
    // Written only when CPUID was read. ReadIdentity rebuilds its text only when family, model and
    // stepping are whole numbers from 0 to 65535, and an empty brand is written as null.
    if (m.has_cpuid) {
        out += Format(", \"cpuid\": {\"vendor\": %s, \"family\": %d, \"model\": %d, "
                      "\"stepping\": %d, \"brand\": %s}",
                      JsonString(m.vendor).c_str(), m.family, m.model, m.stepping,
                      m.brand.empty() ? "null" : JsonString(m.brand).c_str());
    } else {
        out += ", \"cpuid\": null";
    }
    out += std::string(", \"has_3dnow\": ") + (m.has_3dnow ? "true" : "false");
    out += ", \"probe\": " + JsonString(m.probe);
    out += std::string(", \"build\": ") + (m.assembly ? "\"assembly\"" : "\"portable\"");
    out += std::string(", \"emulated\": ") + (m.emulated ? "true" : "false");
    // The evidence is written only for an emulated run and is null otherwise.
    out += ", \"emulation_evidence\": " +
           (m.emulated ? JsonString(m.emulation_evidence) : std::string("null"));
    out += std::string(", \"timings\": ") +
           (m.emulated ? "\"emulated, not comparable\"" : "\"native\"");
    out += ", \"os\": " + JsonString(m.os);
    out += ", \"compiler\": " + JsonString(m.compiler);
    out += ", \"tsc_hz\": " + JsonFigure(m.tsc_hz);
    // Derived from tsc_hz: 233000000 Hz gives 233. A zero clock makes both fields null.
    out += ", \"tsc_mhz\": " + JsonFigure(m.tsc_hz / 1e6);
    out += "},\n";
    // The seed is cast to unsigned to match %u.
    out += Format("  \"settings\": {\"width\": %d, \"height\": %d, \"max_iterations\": %d, "
                  "\"runs\": %d, \"warmup\": %d, \"clock\": \"%s\", \"order\": \"%s\", "
                  "\"seed\": %u, ",
                  kScreenWidth, kScreenHeight, kMaxIterations, r.options.runs, r.options.warmup,
                  kClockName, r.options.interleaved ? "interleaved" : "sequential",
                  static_cast<unsigned>(r.options.seed));
    out += "\"affinity\": " + JsonString(r.affinity);
    out += ", \"processor_clock\": " +
           (kProcessorClockName[0] ? JsonString(kProcessorClockName) : std::string("null")) + "},\n";
    out += "  \"results\": [";
    // One entry per case. LoadResultFile rejects an available entry unless its iterations are
    // positive and no more than 2^53, and its seconds have positive min, median and max in that
    // order.
    for (size_t i = 0; i < r.cases.size(); ++i) {
        const CaseResult& c = r.cases[i];
        const KernelName& k = kKernelNames[c.kernel];
        out += i ? ",\n    {" : "\n    {";
        out += "\"program\": " + JsonString(ProgramName(c.kernel, c.region));
        out += ", \"kernel\": " + JsonString(k.kernel);
        out += ", \"region\": " + JsonString(kRegionNames[c.region].name);
        out += ", \"reference\": " + JsonString(k.reference);
        if (c.available) {
            out += ", \"available\": true";
            out += ", \"iterations\": " + std::to_string(c.iterations);
            // Every timed run's seconds go in "samples". Processor seconds are null when there are
            // none, and the reader reads them only when they form an object.
            out += ", \"seconds\": " + JsonSeconds(c.seconds, &c.samples);
            const std::string unstable = UnstableReason(c);
            out += ", \"processor_seconds\": " +
                   (c.processor_samples.empty() ? std::string("null")
                                                : JsonSeconds(c.processor_seconds, &c.processor_samples));
            out += ", \"unstable\": " + (unstable.empty() ? std::string("null") : JsonString(unstable));
            out += ", \"ns_per_iteration\": " + JsonNumber(c.ns_per_iteration);
            out += ", \"tsc_ticks_per_iteration\": " + JsonFigure(c.ticks_per_iteration);
            out += ", \"relative_speed\": " + JsonNumber(c.relative_speed);
            out += ", \"outside_kernel_share\": " + JsonNumber(c.outside_share);
            // The reader maps true, false and null to 1, 0 and -1. Null means the picture was not
            // compared.
            out += std::string(", \"picture_matches_reference\": ") +
                   (!c.compared ? "null" : c.matches_reference ? "true" : "false");
        } else {
            // Every figure is null, with the reason beside it. ReadBaseProgram stops once
            // "available" is false, so it never checks these fields.
            out += ", \"available\": false, \"reason\": " + JsonString(c.reason);
            out += ", \"iterations\": null, \"seconds\": null, \"ns_per_iteration\": null";
            out += ", \"tsc_ticks_per_iteration\": null";
            out += ", \"relative_speed\": null, \"outside_kernel_share\": null";
            out += ", \"picture_matches_reference\": null";
        }
        out += "}";
    }
    // Only measured regions are written, so the `first` flag, not g, decides whether a comma is
    // needed. Every region reports the same nothing_runs, and its seconds carry no samples.
    out += "\n  ],\n  \"empty_kernel_sweep\": [";
    bool first = true;
    for (int g = 0; g < kRegionCount; ++g) {
        if (!r.region_measured[g]) continue;
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"region\": " + JsonString(kRegionNames[g].name);
        out += Format(", \"runs\": %d", r.nothing_runs);
        out += ", \"seconds\": " + JsonSeconds(r.nothing[g]) + "}";
    }
    out += "\n  ],\n  \"pixel_differences\": [";
    for (size_t i = 0; i < r.differences.size(); ++i) {
        const PairDifference& d = r.differences[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"region\": " + JsonString(kRegionNames[d.region].name);
        // A pair is the first kernel and the one after it, so first_kernel + 1 names the second.
        out += ", \"kernels\": [" + JsonString(kKernelNames[d.first_kernel].kernel) + ", " +
               JsonString(kKernelNames[d.first_kernel + 1].kernel) + "]";
        out += ", \"pixels\": " + std::to_string(d.pixels);
        out += std::string(", \"drawn_by\": ") + (d.from_models ? "\"models\"" : "\"kernels\"");
        out += ", \"note\": " + (d.note.empty() ? std::string("null") : JsonString(d.note)) + "}";
    }
    out += "\n  ],\n  \"kernel_comparisons\": [";
    for (size_t i = 0; i < r.kernel_comparisons.size(); ++i) {
        const KernelComparison& k = r.kernel_comparisons[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"region\": " + JsonString(kRegionNames[k.region].name);
        out += ", \"kernel\": " + JsonString(kKernelNames[k.kernel].kernel);
        out += ", \"against\": " + JsonString(kKernelNames[k.base_kernel].kernel);
        out += JsonTest(k.test, k.processor_time);
        // The verdict here comes from the test itself, while a compared program uses its own
        // verdict field.
        out += ", \"verdict\": " + JsonString(k.test.verdict);
        out += ", \"note\": " + JsonString(k.note) + "}";
    }
    out += "\n  ]";
    // The "comparison" key appears only with --compare. Its comma comes first because the array
    // before it closed without one.
    if (r.comparison.given) out += ",\n  \"comparison\": " + JsonComparison(r.comparison);
    // The file ends with a newline after the closing brace.
    out += "\n}\n";
    return out;
}
