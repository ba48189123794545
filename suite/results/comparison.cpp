// Two results compared program by program, on the samples in ns per iteration: each
// side is divided by its own iteration count, so that a base with another count is still
// compared fairly. --compare and merge both compare through here.
#include "comparison.h"

#include <algorithm>

#include "system.h"

std::string DecidedBy(const Deciding& deciding, double threshold) {
    // %.6g is %g.
    return std::string(MeasureName(deciding.measure)) + ", " + FormatNumber("%.6g", 100 * threshold) + " %" +
           (deciding.why.empty() ? "" : " (" + deciding.why + ")");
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

ComparedProgram CompareProgram(const ProgramResult& b, const ProgramResult& r, const char* base_words) {
    ComparedProgram p;
    p.program = r.program;
    p.deciding = DecidingMeasure(b, r);
    // The test on the samples per iteration, each side divided by its own count.
    const double threshold =
        p.deciding.measure == kCoreCycles ? kBetweenRunsCyclesThreshold : kBetweenRunsThreshold;
    CompareSamples(SamplesPerIteration(b, p.deciding.measure), SamplesPerIteration(r, p.deciding.measure),
                   threshold, &p.test);
    if (b.samples[kWallTime].empty() || r.samples[kWallTime].empty()) {
        // A file of an early version holds only the summary of its runs: no test, but the
        // ratio of the medians it does hold.
        p.test.verdict = "no test";
        p.test.reason = (b.samples[kWallTime].empty() ? std::string(base_words) : std::string("this result")) +
                        " has no runs' samples";
        p.deciding = {kWallTime, ""};
        const double base_ns = PerIteration(b, kWallTime);
        p.test.ratio = base_ns > 0 ? PerIteration(r, kWallTime) / base_ns : 0;
    }
    return p;
}

std::string ComparedDecided(const ComparedProgram& p) {
    if (std::string(p.test.verdict) == "no test") return "no test (" + p.test.reason + ")";
    return DecidedBy(p.deciding, p.test.threshold);
}

bool SameDecided(const ComparedProgram& a, const ComparedProgram& b) {
    const bool a_untested = std::string(a.test.verdict) == "no test", b_untested = std::string(b.test.verdict) == "no test";
    if (a_untested || b_untested) return a_untested && b_untested && a.test.reason == b.test.reason;
    return a.deciding.measure == b.deciding.measure && a.deciding.why == b.deciding.why &&
           a.test.threshold == b.test.threshold;
}

std::string ComparedNote(const ComparedProgram& p) {
    return QuotableNote(p.program, "the base", "", MeasureName(p.deciding.measure), p.test);
}

std::string CommonShift(const std::vector<ComparedProgram>& programs, bool same_processor) {
    // Every program moved alike (ratios within 2 % of one another, all the same verdict):
    // on one processor that is more often the machine (its clock, other work, other virtual
    // machines on the host) than the code.
    if (!same_processor || programs.size() < 2) return "";
    const std::string verdict = programs[0].test.verdict;
    if (verdict != "faster" && verdict != "slower") return "";
    double low = programs[0].test.ratio, high = low;
    bool alike = true;
    for (const ComparedProgram& p : programs) {
        alike = alike && p.test.verdict == verdict;
        low = std::min(low, p.test.ratio);
        high = std::max(high, p.test.ratio);
    }
    if (!alike || high >= 1.02 * low) return "";
    return Format("every program is %s by about the same factor (ratios %.3f to %.3f): if this "
                  "run and the base come from the same build, the machine's speed changed "
                  "between them (its clock, other work, other virtual machines)",
                  verdict.c_str(), low, high);
}

Comparison CompareResults(const Result& base, const Result& run) {
    Comparison c;
    c.given = true;
    c.base = base;
    c.same_processor = base.processor == run.processor;
    for (size_t i = 0; i < run.programs.size(); ++i) {
        const ProgramResult& r = run.programs[i];
        if (!r.available) continue;
        size_t found = base.programs.size();
        for (size_t j = 0; j < base.programs.size(); ++j) {
            if (base.programs[j].available && base.programs[j].program == r.program) found = j;
        }
        if (found == base.programs.size()) {
            c.only_in_run.push_back(r.program);
            continue;
        }
        ComparedProgram p = CompareProgram(base.programs[found], r);
        p.base_index = found;
        p.run_index = i;
        c.programs.push_back(p);
    }
    c.common_shift = CommonShift(c.programs, c.same_processor);
    for (const ProgramResult& b : base.programs) {
        bool found = false;
        for (const ComparedProgram& p : c.programs) found = found || p.program == b.program;
        if (b.available && !found) c.only_in_base.push_back(b.program);
    }
    return c;
}
