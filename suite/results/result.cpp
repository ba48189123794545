// The figures of a result, derived from its samples, and the one list of them that every
// output walks.
#include "result.h"

#include <algorithm>

#include "catalogue.h"
#include "system.h"

// Indexes the table directly, so `measure` must be below kMeasureCount; MeasureWord below keeps
// the same order.
const char* MeasureName(Measure measure) {
    static const char* const kNames[kMeasureCount] = {"wall time", "processor time", "counter ticks",
                                                      "core cycles"};
    return kNames[measure];
}

const char* MeasureWord(Measure measure) {
    static const char* const kWords[kMeasureCount] = {"wall", "cpu", "ticks", "cycles"};
    return kWords[measure];
}

Summary MeasureSummary(const ProgramResult& p, Measure measure) {
    // Samples come first; the stated figures of an early file are read only where a measure has no
    // samples.
    if (!p.samples[measure].empty()) return Summarize(p.samples[measure]);
    if (measure == kWallTime) return p.stated_wall;
    if (measure == kCounterTicks && p.stated_ticks_per_iteration > 0) {
        Summary s;
        // The stated ticks are per iteration, so they are scaled back to a whole picture to match
        // the samples: 2.5 ticks per iteration over 1000 iterations gives 2500 as median, min and
        // max.
        s.median = s.min = s.max = p.stated_ticks_per_iteration * static_cast<double>(p.iterations);
        return s;
    }
    return Summary();
}

// Seconds are shown per iteration in ns; ticks and cycles as they are.
static double PerIterationScale(const ProgramResult& p, Measure measure) {
    // Seconds become ns per iteration: 0.5 s over 1,000,000 iterations gives 0.5 × 1e9 / 1e6 = 500
    // ns. Without iterations the scale is 0, so every per-iteration figure reads as none.
    const double unit = measure == kWallTime || measure == kProcessorTime ? 1e9 : 1.0;
    return p.iterations > 0 ? unit / static_cast<double>(p.iterations) : 0;
}

// The median of `measure`'s runs, as MeasureSummary gives it, without the spread.
static double MeasureMedian(const ProgramResult& p, Measure measure) {
    // Median alone skips the spread that Summarize also works out.
    return !p.samples[measure].empty() ? Median(p.samples[measure]) : MeasureSummary(p, measure).median;
}

double PerIteration(const ProgramResult& p, Measure measure) {
    // An early file states the ticks per iteration itself: that figure, as it stands.
    if (measure == kCounterTicks && p.samples[measure].empty()) return p.stated_ticks_per_iteration;
    return MeasureMedian(p, measure) * PerIterationScale(p, measure);
}

std::vector<double> SamplesPerIteration(const ProgramResult& p, Measure measure) {
    std::vector<double> per;
    per.reserve(p.samples[measure].size());
    const double scale = PerIterationScale(p, measure);
    for (double s : p.samples[measure]) per.push_back(s * scale);
    return per;
}

std::string UnstableReason(const ProgramResult& p) {
    const Summary processor = MeasureSummary(p, kProcessorTime);
    // Processor time is passed only where it was sampled; otherwise InstabilityReason judges from
    // wall time alone.
    return InstabilityReason(MeasureSummary(p, kWallTime),
                             p.samples[kProcessorTime].empty() ? nullptr : &processor);
}

Measure DecidingMeasureOf(const ProgramResult& base, const ProgramResult& other) {
    auto both = [&](Measure m) { return !base.samples[m].empty() && !other.samples[m].empty(); };
    // Core cycles are preferred to processor time, and processor time to wall time. Wall time is
    // the fallback even where neither side sampled it, since an early file still states it.
    return both(kCoreCycles) ? kCoreCycles : both(kProcessorTime) ? kProcessorTime : kWallTime;
}

Deciding DecidingMeasure(const ProgramResult& base, const ProgramResult& other) {
    // What a side lacks of a better measure, for the reader of the verdict.
    auto lacking = [&](Measure m) {
        return !base.samples[m].empty() || !other.samples[m].empty()
                   ? std::string(MeasureName(m)) + " on one side only"
                   : std::string("no ") + MeasureName(m);
    };
    const Measure measure = DecidingMeasureOf(base, other);
    if (measure == kCoreCycles) return {kCoreCycles, ""};
    if (measure == kProcessorTime) return {kProcessorTime, lacking(kCoreCycles)};
    return {kWallTime, lacking(kCoreCycles) + ", " + lacking(kProcessorTime)};
}

double SpeedUp(const ProgramResult& base, const ProgramResult& other, Measure measure) {
    const double b = MeasureMedian(base, measure), o = MeasureMedian(other, measure);
    // Compares whole-picture medians, not per-iteration ones: a base of 2.0 s against 0.5 s gives
    // 4.0. It is 0 where either median is 0.
    return b > 0 && o > 0 ? b / o : 0;
}

// ---- The list ----

double CyclesPerIteration(const ProgramResult& p) { return PerIteration(p, kCoreCycles); }
double NsPerIteration(const ProgramResult& p) { return PerIteration(p, kWallTime); }
// relative_mad is a fraction: 0.012 shows as 1.2.
double RelativeMadPercent(const ProgramResult& p) { return 100 * MeasureSummary(p, kWallTime).relative_mad; }
// The median, fastest and slowest run of wall time: of its samples where it has them
// (without the spread, which MeasureSummary would work out too), else as its file states.
double MedianSeconds(const ProgramResult& p) {
    const std::vector<double>& s = p.samples[kWallTime];
    return s.empty() ? p.stated_wall.median : Median(s);
}
double MinSeconds(const ProgramResult& p) {
    const std::vector<double>& s = p.samples[kWallTime];
    return s.empty() ? p.stated_wall.min : *std::min_element(s.begin(), s.end());
}
double MaxSeconds(const ProgramResult& p) {
    const std::vector<double>& s = p.samples[kWallTime];
    return s.empty() ? p.stated_wall.max : *std::max_element(s.begin(), s.end());
}
double Iterations(const ProgramResult& p) { return static_cast<double>(p.iterations); }
double TicksPerIteration(const ProgramResult& p) { return PerIteration(p, kCounterTicks); }

std::string FigureDigits(const Figure& f, const ProgramResult& p) {
    const double value = f.value(p);
    // A value of 0 or less means the figure does not exist, and the empty string stands for it.
    if (value <= 0) return "";
    // An empty unit marks a count, written whole; a unit such as "ns" gets nine significant
    // digits.
    return FormatNumber(f.unit[0] ? "%.9g" : "%.0f", value);
}


std::vector<std::string> UnavailableLines(const std::vector<ProgramResult>& programs) {
    std::vector<std::string> reasons;
    std::vector<std::vector<std::string>> names;  // the kernels (or programs) of each reason
    for (const ProgramResult& p : programs) {
        if (p.available) continue;
        // A kernel this version knows is named by its short name; any other is named by its
        // program string.
        const std::string name = p.kernel >= 0 ? kKernelNames[p.kernel].short_name : p.program;
        size_t r = 0;
        while (r < reasons.size() && reasons[r] != p.reason) ++r;
        if (r == reasons.size()) {
            reasons.push_back(p.reason);
            names.emplace_back();
        }
        bool listed = false;
        // A kernel met twice under one reason is listed once.
        for (const std::string& n : names[r]) listed = listed || n == name;
        if (!listed) names[r].push_back(name);
    }
    std::vector<std::string> lines;
    for (size_t r = 0; r < reasons.size(); ++r) {
        std::string list;
        for (size_t i = 0; i < names[r].size(); ++i)
            list += (i == 0 ? "" : i + 1 == names[r].size() ? " and " : ", ") + names[r][i];
        lines.push_back(list + ": unavailable: " + reasons[r]);
    }
    return lines;
}

// Returns the first program with that name, as a pointer into result.programs; it is valid only
// while that vector is left unchanged.
const ProgramResult* FindProgram(const Result& result, const std::string& program) {
    for (const ProgramResult& p : result.programs) {
        if (p.program == program) return &p;
    }
    return nullptr;
}
