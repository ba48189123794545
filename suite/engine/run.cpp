// What of the runner works on data alone: the order of the timed runs, the kernels of one
// run against each other, and the run against a saved result.
#include "run.h"

#include "system.h"

#include <algorithm>

// ---- The kernels of one run against each other ----

void FindPairDifferences(Report* report) {
    report->differences.clear();
    for (int region = 0; region < kRegionCount; ++region) {
        for (int first = 0; first < kKernelCount; first += 2) {
            const ProgramResult* a = FindProgram(*report, first, region);
            const ProgramResult* b = FindProgram(*report, first + 1, region);
            if (!a || !b) continue;
            const Picture& picture_a = report->pictures[static_cast<size_t>(a - report->result.programs.data())];
            const Picture& picture_b = report->pictures[static_cast<size_t>(b - report->result.programs.data())];
            if (picture_a.empty() || picture_b.empty()) continue;
            PairDifference d;
            d.region = region;
            d.first_kernel = first;
            d.from_models = !a->available || !b->available;
            if (d.from_models) d.note = "drawn by the binary32 models: the kernel is unavailable";
            d.marked = DifferencePicture(picture_a, picture_b, &d.pixels);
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
            for (const ProgramResult& c : report->result.programs) {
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
            k.deciding = DecidingMeasure(*base, *kernel);
            CompareSamples(base->samples[k.deciding.measure], kernel->samples[k.deciding.measure],
                           kPracticalThreshold, &k.test);
            k.decided = DecidedBy(k.deciding, kPracticalThreshold);
            k.note = QuotableNote(kKernelNames[pair[0]].short_name, kKernelNames[pair[1]].short_name,
                                  std::string(" on the ") + kRegionNames[region].short_name + " view",
                                  MeasureName(k.deciding.measure), k.test);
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
    for (const ProgramResult& c : report.result.programs) {
        if (c.kernel == kernel && c.region == region) return &c;
    }
    return nullptr;
}

Deciding RegionMeasure(const Report& report, int region) {
    // The deciding measure of every pair of the region's programs: the best all of them have.
    Deciding deciding = {kCoreCycles, ""};
    const ProgramResult* first = nullptr;
    for (const ProgramResult& p : report.result.programs) {
        if (!p.available || p.region != region) continue;
        if (!first) first = &p;
        const Deciding pair = DecidingMeasure(*first, p);
        if (pair.measure < deciding.measure || (pair.measure == kWallTime && deciding.measure != kWallTime))
            deciding = pair;
    }
    return deciding;
}

double SpeedAgainstFastest(const Report& report, const ProgramResult& p) {
    if (!p.available) return 0;
    const Measure measure = RegionMeasure(report, p.region).measure;
    const double median = MeasureSummary(p, measure).median;
    double fastest = median;
    for (const ProgramResult& o : report.result.programs) {
        if (o.available && o.region == p.region) fastest = std::min(fastest, MeasureSummary(o, measure).median);
    }
    return median > 0 ? fastest / median : 1.0;
}

double OutsideShare(const Report& report, const ProgramResult& p) {
    const double median = MeasureSummary(p, kWallTime).median;
    return report.region_measured[p.region] && median > 0 ? report.empty_sweep[p.region].median / median : 0;
}

void RecordIdentity(Report* report) {
    Result& result = report->result;
    const Machine& m = report->machine;
    result.label = report->options.label;
    result.processor = m.processor;
    result.os = m.os;
    result.suite_version = kSuiteVersion;
    result.kernels = m.assembly ? "assembly" : "portable";
    result.emulated = m.emulated;
    result.emulation_evidence = m.emulation_evidence;
    result.tsc_hz = m.tsc_hz;
    result.core_hz = m.core_clock.hz;
    if (m.has_cpuid) {
        result.cpuid = Format("%s family %d model %d stepping %d", m.vendor.c_str(), m.family, m.model, m.stepping);
        result.cpu = {m.vendor, m.family, m.model, m.stepping, m.brand, m.l2_kb, m.brand_index};
    }
    result.interrupted = report->record.interrupted;
    result.rounds_done = report->record.rounds_done;
    result.rounds_planned = report->record.rounds_planned;
}

Comparison CompareWithSavedResult(const Report& report, const Result& base) {
    return CompareResults(base, report.result);
}
