// bench-suite: draws both regions with every kernel this processor can execute, headless,
// with the sweep the programs time, into an in-memory 640 x 480 x 32-bit surface; times
// the renders, counts the iterations, checks each picture against its reference and
// compares the kernels of one precision.
#include <algorithm>
#include <cstring>

#include "passes.h"
#include "suite.h"
#include "sweep.h"
#include "x87_control.h"

namespace {

// The surface every render draws into, described to the sweep as a frame lock would:
// 32 bits per pixel, rows exactly 640 pixels apart. Cleared to black before each render.
std::vector<unsigned char> g_surface(4u * kScreenWidth * kScreenHeight);

void ClearAndLockSurface() {
    std::memset(g_surface.data(), 0, g_surface.size());
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = g_surface.data();
    g_ddsd.lPitch = 4 * kScreenWidth;
    g_is24bpp = 0;
}

// The first three bytes of every pixel: what a 32-bit display shows.
Picture SurfacePicture() {
    Picture picture(kPictureBytes);
    for (size_t p = 0, q = 0; q < kPictureBytes; p += 4, q += 3) {
        std::memcpy(&picture[q], &g_surface[p], 3);
    }
    return picture;
}

template <EscapeKernel Kernel>
double TimedSweep(const Region& r) {
    ClearAndLockSurface();
    const double t0 = ClockSeconds();
    SweepRegion<Kernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    const double t1 = ClockSeconds();
    return t1 - t0;
}

// The reference kernel, with the passes it made added up over the picture.
int64_t g_passes;
template <EscapeKernel Reference>
int32_t CountingKernel(float x, float y, int32_t max_iter) {
    const int32_t result = Reference(x, y, max_iter);
    g_passes += PassesFromResult(result, max_iter);
    return result;
}

template <EscapeKernel Reference>
int64_t ReferenceSweep(const Region& r) {
    ClearAndLockSurface();
    g_passes = 0;
    SweepRegion<CountingKernel<Reference>>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    return g_passes;
}

struct KernelCode {
    double (*timed)(const Region&);  // null when the kernel is not built into this program
    int64_t (*reference)(const Region&);
};

const KernelCode kKernelCode[kKernelCount] = {
    {TimedSweep<KernelX87A>, ReferenceSweep<KernelX87APortable>},
    {TimedSweep<KernelX87B>, ReferenceSweep<KernelX87BPortable>},
#if defined(BENCH_HAS_3DNOW_KERNELS)
    {TimedSweep<Kernel3DNowScalar>, ReferenceSweep<Kernel3DNowScalarModel>},
    {TimedSweep<Kernel3DNowPacked>, ReferenceSweep<Kernel3DNowPackedModel>},
#else
    {nullptr, ReferenceSweep<Kernel3DNowScalarModel>},
    {nullptr, ReferenceSweep<Kernel3DNowPackedModel>},
#endif
};

// Why a kernel cannot run here, or "" when it can.
std::string Unavailability(int kernel, const Machine& machine) {
    if (!kKernelCode[kernel].timed) {
        return machine.assembly ? "3DNow! kernels not built into this program"
                                : "3DNow! kernels not built (portable kernels)";
    }
    if (kKernelNames[kernel].is_3dnow && !machine.has_3dnow)
        return "processor has no 3DNow! (" + machine.probe + " says no)";
    return "";
}

int g_case_number, g_case_count;

void Progress(const std::string& program, const std::string& what) {
    WriteError(Format("[%d/%d] %s: %s\n", g_case_number, g_case_count, program.c_str(),
                      what.c_str()));
}

// Draws one kernel on one region: the reference first (picture and iteration count), then
// the warm-up and timed runs, each picture checked against the reference.
CaseResult MeasureCase(int kernel, int region, const Options& options, const Machine& machine,
                       bool need_model_picture) {
    CaseResult c;
    c.kernel = kernel;
    c.region = region;
    c.reason = Unavailability(kernel, machine);
    c.available = c.reason.empty();
    const std::string program = ProgramName(kernel, region);
    const Region& r = kRegionNames[region].region;
    if (!c.available) {
        Progress(program, "unavailable: " + c.reason);
        if (!need_model_picture) return c;
    }
    Progress(program, std::string("reference picture and iteration count (") +
                          kKernelNames[kernel].reference + ")");
    c.iterations = kKernelCode[kernel].reference(r);
    const Picture reference = SurfacePicture();
    if (!c.available) {
        c.picture = reference;
        return c;
    }
    c.matches_reference = true;
    std::vector<double> samples;
    const int total = options.warmup + options.runs;
    for (int run = 0; run < total; ++run) {
        const double seconds = kKernelCode[kernel].timed(r);
        c.picture = SurfacePicture();
        const bool matches = c.picture == reference;
        c.matches_reference = c.matches_reference && matches;
        const bool warmup = run < options.warmup;
        if (!warmup) samples.push_back(seconds);
        const std::string text = Format("%s %d/%d: %.4f s%s", warmup ? "warm-up" : "run",
                                        warmup ? run + 1 : run - options.warmup + 1,
                                        warmup ? options.warmup : options.runs, seconds,
                                        matches ? "" : ", picture differs from the reference");
        Progress(program, text);
    }
    c.seconds = Summarize(samples);
    c.ns_per_iteration = c.iterations > 0 ? 1e9 * c.seconds.median / c.iterations : 0;
    return c;
}

// Speed relative to the fastest kernel on the region, and the share outside the kernel.
void CompareCases(Report* report) {
    for (CaseResult& c : report->cases) {
        if (!c.available) continue;
        double fastest = c.seconds.median;
        for (const CaseResult& o : report->cases) {
            if (o.available && o.region == c.region) fastest = std::min(fastest, o.seconds.median);
        }
        c.relative_speed = c.seconds.median > 0 ? fastest / c.seconds.median : 1.0;
        c.outside_share =
            c.seconds.median > 0 ? report->nothing[c.region].median / c.seconds.median : 0.0;
    }
}

const CaseResult* FindCase(const Report& report, int kernel, int region) {
    for (const CaseResult& c : report.cases) {
        if (c.kernel == kernel && c.region == region) return &c;
    }
    return nullptr;
}

// Pixel differences between the two kernels of each precision, per region, where both were
// selected. The 3DNow! pair is compared through its models when it cannot run here.
std::string CompareKernelPairs(Report* report, const std::string& images) {
    for (int region = 0; region < kRegionCount; ++region) {
        for (int first = 0; first < kKernelCount; first += 2) {
            const CaseResult* a = FindCase(*report, first, region);
            const CaseResult* b = FindCase(*report, first + 1, region);
            if (!a || !b || a->picture.empty() || b->picture.empty()) continue;
            PairDifference d;
            d.region = region;
            d.first_kernel = first;
            d.from_models = !a->available || !b->available;
            if (d.from_models) d.note = "drawn by the binary32 models: " + (a->available ? b : a)->reason;
            const Picture marked = DifferencePicture(a->picture, b->picture, &d.pixels);
            report->differences.push_back(d);
            if (images.empty()) continue;
            const std::string name = std::string(kKernelNames[first].is_3dnow ? "3dnow" : "x87") +
                                     "-diff-" + kRegionNames[region].short_name + ".png";
            const std::string error = WritePngAtomically(images + "/" + name, marked);
            if (!error.empty()) return error;
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    Options options;
    std::string error = ParseOptions(argc, argv, &options);
    if (error.empty() && options.help) {
        WriteOutput(UsageText());
        return 0;
    }
    if (error.empty()) error = CheckOutputs(options);
    if (!error.empty()) {
        WriteError("bench-suite: " + error + "\n");
        return 2;
    }

    Report report;
    report.machine = ReadMachine();
    const Machine& machine = report.machine;
    if (machine.emulated) {
        // Emulated times mean nothing; draw and check each picture once unless asked.
        if (!options.runs_given) options.runs = kEmulatedRuns;
        if (!options.warmup_given) options.warmup = kEmulatedWarmup;
        WriteError("bench-suite: emulated processor (" + machine.emulation_evidence +
                   "): the times are emulated, not comparable\n");
    }
    report.options = options;
    if (!options.images.empty()) {
        error = MakeImageFolder(options.images);
        if (!error.empty()) {
            WriteError("bench-suite: " + error + "\n");
            return 2;
        }
    }

    g_case_count = 0;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) g_case_count += options.kernels[k] && options.regions[g];
    }
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            if (!options.kernels[k] || !options.regions[g]) continue;
            ++g_case_number;
            // A kernel that cannot run still needs its model's picture when its partner of
            // the same precision is selected, for the pair's pixel differences.
            const int partner = k ^ 1;
            report.cases.push_back(
                MeasureCase(k, g, options, machine, options.kernels[partner]));
        }
    }

    // The same sweep with a kernel that does nothing: the cost outside the kernel, on each
    // region where a kernel was timed.
    for (const CaseResult& c : report.cases) {
        if (c.available) report.region_measured[c.region] = true;
    }
    if (report.region_measured[0] || report.region_measured[1])
        report.nothing_runs = std::max(options.runs, kMinNothingRuns);
    for (int g = 0; g < kRegionCount; ++g) {
        if (!report.region_measured[g]) continue;
        WriteError(Format("empty-kernel sweep, %s: %d runs\n", kRegionNames[g].name,
                          options.warmup + report.nothing_runs));
        std::vector<double> samples;
        for (int run = 0; run < options.warmup + report.nothing_runs; ++run) {
            const double seconds = TimedSweep<KernelNothing>(kRegionNames[g].region);
            if (run >= options.warmup) samples.push_back(seconds);
        }
        report.nothing[g] = Summarize(samples);
    }
    CompareCases(&report);

    int status = 0;
    for (const CaseResult& c : report.cases) {
        if (c.available && !c.matches_reference) status = 1;
    }
    std::vector<std::string> errors;
    if (!options.images.empty()) {
        for (const CaseResult& c : report.cases) {
            if (!c.available) continue;
            const std::string name = std::string(kKernelNames[c.kernel].short_name) + "-" +
                                     kRegionNames[c.region].short_name + ".png";
            error = WritePngAtomically(options.images + "/" + name, c.picture);
            if (!error.empty()) errors.push_back(error);
        }
    }
    error = CompareKernelPairs(&report, options.images);
    if (!error.empty()) errors.push_back(error);

    WriteOutput(FormatTable(report));
    if (!options.json.empty()) {
        error = WriteFileAtomically(options.json, FormatJson(report));
        if (!error.empty()) errors.push_back(error);
    }
    if (!options.markdown.empty()) {
        error = WriteFileAtomically(options.markdown, FormatMarkdown(report));
        if (!error.empty()) errors.push_back(error);
    }
    for (const std::string& e : errors) WriteError("bench-suite: " + e + "\n");
    if (!errors.empty()) status = 1;
    if (status == 1 && errors.empty())
        WriteError("bench-suite: a picture differs from its reference\n");
    return status;
}
