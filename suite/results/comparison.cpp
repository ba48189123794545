// Two results compared program by program, on the samples in ns per iteration: each
// side is divided by its own iteration count, so that a base with another count is still
// compared fairly. --compare and merge both compare through here.
#include "comparison.h"

#include <algorithm>

#include "system.h"

const char* MeasureName(Measure measure) {
    return measure == kCoreCycles ? "core cycles"
           : measure == kProcessorTime ? "processor time" : "wall time";
}

Measured CommonMeasure(const std::vector<double>& base_cycles, const std::vector<double>& base_processor,
                       const std::vector<double>& base_wall, const std::vector<double>& cycles,
                       const std::vector<double>& processor, const std::vector<double>& wall) {
    // What a side lacks of a better measure, for the reader of the verdict.
    auto lacking = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
        return !a.empty() || !b.empty() ? std::string(what) + " on one side only"
                                        : std::string("no ") + what;
    };
    if (!base_cycles.empty() && !cycles.empty()) return {kCoreCycles, &base_cycles, &cycles, ""};
    const std::string no_cycles = lacking(base_cycles, cycles, "core cycles");
    if (!base_processor.empty() && !processor.empty())
        return {kProcessorTime, &base_processor, &processor, no_cycles};
    return {kWallTime, &base_wall, &wall, no_cycles + ", " + lacking(base_processor, processor, "processor time")};
}

std::string DecidedBy(const Measured& measured, double threshold) {
    return Format("%s, %g %%", MeasureName(measured.measure), 100 * threshold) +
           (measured.why.empty() ? "" : " (" + measured.why + ")");
}

std::vector<std::string> DecisionLines(const std::vector<std::pair<std::string, std::string>>& decided) {
    if (decided.empty()) return {};
    bool alike = true;
    for (const auto& d : decided) alike = alike && d.second == decided[0].second;
    if (alike) return {"measure and threshold of every verdict: " + decided[0].second};
    std::vector<std::string> lines = {"measure and threshold of each verdict:"};
    for (size_t i = 0; i < decided.size(); ++i)
        lines.push_back("  " + decided[i].first + ": " + decided[i].second + (i + 1 < decided.size() ? ";" : "."));
    return lines;
}

ComparedProgram CompareProgram(const SavedProgram& b, const SavedProgram& r, const char* base_words) {
    // Ranges in ns per iteration, so that each side is divided by its own count.
    const double bi = 1e9 / static_cast<double>(b.iterations);
    const double ri = 1e9 / static_cast<double>(r.iterations);
    ComparedProgram p;
    p.program = r.program;
    p.base = b;
    p.base_ns = b.median * bi;
    p.base_ns_min = b.min * bi;
    p.base_ns_max = b.max * bi;
    // The run's median as a run's own outputs state it.
    p.ns = 1e9 * r.median / static_cast<double>(r.iterations);
    p.ns_min = r.min * ri;
    p.ns_max = r.max * ri;
    p.base_ticks = b.ticks_per_iteration;
    p.ticks = r.ticks_per_iteration;
    p.base_cycles = b.cycles_per_iteration;
    p.cycles = r.cycles_per_iteration;
    // The test on the samples per iteration, each side divided by its own count.
    const Measured m = CommonMeasure(b.cycle_samples, b.processor_samples, b.samples, r.cycle_samples,
                                     r.processor_samples, r.samples);
    p.measure = m.measure;
    // Cycles per iteration; seconds as ns per iteration.
    const double scale = p.measure == kCoreCycles ? 1.0 : 1e9;
    std::vector<double> base_per, per;
    for (double s : *m.base) base_per.push_back(s * scale / static_cast<double>(b.iterations));
    for (double s : *m.samples) per.push_back(s * scale / static_cast<double>(r.iterations));
    const double threshold = p.measure == kCoreCycles ? kBetweenRunsCyclesThreshold : kBetweenRunsThreshold;
    CompareSamples(base_per, per, threshold, &p.test);
    p.decided = DecidedBy(m, threshold);
    if (b.samples.empty() || r.samples.empty()) {
        // A file of an early version holds only the summary of its runs: no test, but the
        // ratio of the medians it does hold.
        p.test.verdict = "no test";
        p.test.reason = (b.samples.empty() ? std::string(base_words) : std::string("this result")) +
                        " has no runs' samples";
        p.measure = kWallTime;
        p.test.ratio = p.ns / p.base_ns;
        p.decided = "no test (" + p.test.reason + ")";
    }
    p.verdict = p.test.verdict;
    p.note = QuotableNote(p.program, "the base", "", MeasureName(p.measure), p.test);
    return p;
}

std::string CommonShift(const std::vector<ComparedProgram>& programs, bool same_processor) {
    // Every program moved alike (ratios within 2 % of one another, all the same verdict):
    // on one processor that is more often the machine (its clock, other work, other virtual
    // machines on the host) than the code.
    if (!same_processor || programs.size() < 2) return "";
    if (programs[0].verdict != "faster" && programs[0].verdict != "slower") return "";
    double low = programs[0].test.ratio, high = low;
    bool alike = true;
    for (const ComparedProgram& p : programs) {
        alike = alike && p.verdict == programs[0].verdict;
        low = std::min(low, p.test.ratio);
        high = std::max(high, p.test.ratio);
    }
    if (!alike || high >= 1.02 * low) return "";
    return Format("every program is %s by about the same factor (ratios %.3f to %.3f): if this "
                  "run and the base come from the same build, the machine's speed changed "
                  "between them (its clock, other work, other virtual machines)",
                  programs[0].verdict.c_str(), low, high);
}

Comparison CompareResults(const SavedResult& base, const SavedResult& run) {
    Comparison c;
    c.given = true;
    c.file = base.file;
    c.base_processor = base.processor;
    c.base_os = base.os;
    if (base.interrupted) c.base_interrupted = InterruptedText(base.rounds_done, base.rounds_planned);
    c.same_processor = base.processor == run.processor;
    for (const SavedProgram& r : run.programs) {
        const SavedProgram* b = nullptr;
        for (const SavedProgram& p : base.programs) {
            if (p.program == r.program) b = &p;
        }
        if (b)
            c.programs.push_back(CompareProgram(*b, r));
        else
            c.only_in_run.push_back(r.program);
    }
    c.common_shift = CommonShift(c.programs, c.same_processor);
    for (const SavedProgram& b : base.programs) {
        bool found = false;
        for (const ComparedProgram& p : c.programs) found = found || p.program == b.program;
        if (!found) c.only_in_base.push_back(b.program);
    }
    return c;
}
