// What of the runner works on data alone: the order of the timed runs, the kernels of one
// run against each other, and the run against a saved result.
#include "run.h"

#include <algorithm>

// ---- The kernels of one run against each other ----

void FindPairDifferences(Report* report) {
    report->differences.clear();
    for (int region = 0; region < kRegionCount; ++region) {
        for (int first = 0; first < kKernelCount; first += 2) {
            const ProgramResult* a = FindProgram(*report, first, region);
            const ProgramResult* b = FindProgram(*report, first + 1, region);
            if (!a || !b || a->picture.empty() || b->picture.empty()) continue;
            PairDifference d;
            d.region = region;
            d.first_kernel = first;
            d.from_models = !a->available || !b->available;
            if (d.from_models) d.note = "drawn by the binary32 models: " + (a->available ? b : a)->reason;
            d.marked = DifferencePicture(a->picture, b->picture, &d.pixels);
            report->differences.push_back(d);
        }
    }
}

void CompareKernels(Report* report) {
    // The two kernels of each precision, then each 3DNow! kernel against x87a.
    const int pairs[][2] = {{1, 0}, {3, 2}, {2, 0}, {3, 0}};
    report->kernel_comparisons.clear();
    for (int region = 0; region < kRegionCount; ++region) {
        for (const auto& pair : pairs) {
            const ProgramResult* kernel = nullptr;
            const ProgramResult* base = nullptr;
            for (const ProgramResult& c : report->programs) {
                if (!c.available || c.region != region) continue;
                if (c.kernel == pair[0]) kernel = &c;
                if (c.kernel == pair[1]) base = &c;
            }
            if (!kernel || !base) continue;
            KernelComparison k;
            k.region = region;
            k.kernel = pair[0];
            k.base_kernel = pair[1];
            // Core cycles take out the clock's changes from render to render; processor time
            // leaves out the time others held the processor, which the wall clock counts.
            const Measured m = CommonMeasure(base->cycle_samples, base->processor_samples, base->samples,
                                             kernel->cycle_samples, kernel->processor_samples,
                                             kernel->samples);
            k.measure = m.measure;
            CompareSamples(*m.base, *m.samples, kPracticalThreshold, &k.test);
            k.decided = DecidedBy(m, kPracticalThreshold);
            k.note = QuotableNote(kKernelNames[pair[0]].short_name, kKernelNames[pair[1]].short_name,
                                  std::string(" on the ") + kRegionNames[region].short_name + " view",
                                  MeasureName(m.measure), k.test);
            report->kernel_comparisons.push_back(k);
        }
    }
}

// ---- The order of the timed runs ----

// SplitMix64: a small generator with the same sequence on every system.
static uint64_t NextRandom(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<int> RunSchedule(int items, int rounds, uint32_t seed, bool interleaved) {
    std::vector<int> schedule;
    if (!interleaved) {
        for (int item = 0; item < items; ++item) schedule.insert(schedule.end(), rounds, item);
        return schedule;
    }
    uint64_t state = seed;
    std::vector<int> order(items);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < items; ++i) order[i] = i;
        // Fisher-Yates; the high 32 bits scaled to the range, with no division.
        for (int i = items - 1; i > 0; --i) {
            const uint64_t high = NextRandom(&state) >> 32;
            const int j = static_cast<int>((high * static_cast<uint64_t>(i + 1)) >> 32);
            std::swap(order[i], order[j]);
        }
        schedule.insert(schedule.end(), order.begin(), order.end());
    }
    return schedule;
}

// ---- The run as a result ----

const ProgramResult* FindProgram(const Report& report, int kernel, int region) {
    for (const ProgramResult& c : report.programs) {
        if (c.kernel == kernel && c.region == region) return &c;
    }
    return nullptr;
}


std::string UnstableReason(const ProgramResult& c) {
    return InstabilityReason(c.seconds, c.processor_samples.empty() ? nullptr : &c.processor_seconds);
}

SavedResult RunAsResult(const Report& report) {
    SavedResult result;
    result.processor = report.machine.processor;
    result.os = report.machine.os;
    result.label = report.options.label;
    result.tsc_hz = report.machine.tsc_hz;
    result.core_hz = report.machine.core_clock.hz;
    for (const ProgramResult& c : report.programs) {
        if (!c.available) continue;
        SavedProgram p;
        p.program = ProgramName(c.kernel, c.region);
        p.iterations = c.iterations;
        p.median = c.seconds.median;
        p.min = c.seconds.min;
        p.max = c.seconds.max;
        p.ticks_per_iteration = c.ticks_per_iteration;
        p.samples = c.samples;
        p.processor_samples = c.processor_samples;
        p.cycles_per_iteration = c.cycles_per_iteration;
        p.cycle_samples = c.cycle_samples;
        p.picture_matches = !c.compared ? -1 : c.matches_reference ? 1 : 0;
        result.programs.push_back(p);
    }
    return result;
}

Comparison CompareWithSavedResult(const Report& report, const SavedResult& base) {
    return CompareResults(base, RunAsResult(report));
}
