// bench-suite: draws both regions with every kernel this processor can execute, headless,
// with the sweep the programs time, into an in-memory 640 x 480 x 32-bit surface; times
// the renders, counts the iterations, checks each picture against its reference and
// compares the kernels of one precision.
#include <algorithm>
#include <cstring>

#include "runner.h"

#include "add_chain.h"
#include "core_clock.h"
#include "null_kernel.h"
#include "options.h"
#include "passes.h"
#include "progress.h"
#include "reporting.h"
#include "run.h"
#include "system.h"
#include "sweep.h"
#include "tsc.h"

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

// One timed render: the clock's seconds and the time-stamp counter's ticks. The counter
// is read inside the clock's interval, right next to the sweep.
struct Timing {
    double seconds;
    double ticks;
    double processor_seconds;  // -1: not measured
};

template <EscapeKernel Kernel>
Timing TimedSweep(const Region& r) {
    ClearAndLockSurface();
    const double p0 = ThreadProcessorSeconds();
    const double t0 = ClockSeconds();
    const uint64_t c0 = ReadTsc();
    SweepRegion<Kernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    const uint64_t c1 = ReadTsc();
    const double t1 = ClockSeconds();
    const double p1 = ThreadProcessorSeconds();
    return {t1 - t0, static_cast<double>(c1 - c0), p0 >= 0 && p1 >= 0 ? p1 - p0 : -1};
}

// The core clock reference: the chain of dependent adds, calibrated once to take about
// kChainSeconds, read just before and just after every timed render. 0 blocks: no chain.
uint32_t g_chain_blocks = 0;
double g_cycles_per_add = 1;

// The fastest of kChainTries chains, as seconds.
double FastestChainSeconds() {
    double best = -1;
    for (int i = 0; i < kChainTries; ++i) {
        const double t0 = ClockSeconds();
        RunAddChain(g_chain_blocks);
        const double t = ClockSeconds() - t0;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// The core clock now, in Hz; 0 without the chain.
double ReadCoreHz() {
    if (g_chain_blocks == 0) return 0;
    return ChainHz(static_cast<double>(g_chain_blocks) * kAddChainBlockAdds, g_cycles_per_add,
                   FastestChainSeconds());
}

// Finds the chain's length: from a short chain upwards until one is long enough against
// the clock's step to scale from.
void CalibrateChain(Machine* machine) {
    if (!machine->has_chain) return;
    g_cycles_per_add = machine->core_clock.cycles_per_add;
    g_chain_blocks = 64;
    double seconds = FastestChainSeconds();
    while (seconds < kChainSeconds / 4 && g_chain_blocks < (1u << 22)) {
        g_chain_blocks *= 4;
        seconds = FastestChainSeconds();
    }
    g_chain_blocks = ChainBlocksFor(g_chain_blocks, seconds);
    machine->core_clock.chain_adds = static_cast<int64_t>(g_chain_blocks) * kAddChainBlockAdds;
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

// The kernel itself with its passes added up, timed: the runs of --no-reference, where no
// reference gives the iteration count.
template <EscapeKernel Kernel>
Timing CountedSweep(const Region& r) {
    g_passes = 0;
    return TimedSweep<CountingKernel<Kernel>>(r);
}

struct KernelCode {
    Timing (*timed)(const Region&);  // null when the kernel is not built into this program
    int64_t (*reference)(const Region&);
    Timing (*counted)(const Region&);
};

const KernelCode kKernelCode[kKernelCount] = {
    {TimedSweep<KernelX87A>, ReferenceSweep<KernelX87APortable>, CountedSweep<KernelX87A>},
    {TimedSweep<KernelX87B>, ReferenceSweep<KernelX87BPortable>, CountedSweep<KernelX87B>},
#if defined(BENCH_HAS_3DNOW_KERNELS)
    {TimedSweep<Kernel3DNowScalar>, ReferenceSweep<Kernel3DNowScalarModel>,
     CountedSweep<Kernel3DNowScalar>},
    {TimedSweep<Kernel3DNowPacked>, ReferenceSweep<Kernel3DNowPackedModel>,
     CountedSweep<Kernel3DNowPacked>},
#else
    {nullptr, ReferenceSweep<Kernel3DNowScalarModel>, nullptr},
    {nullptr, ReferenceSweep<Kernel3DNowPackedModel>, nullptr},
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

// The status line: shown between renders only, never while one is timed. On a terminal it
// is one line rewritten in place, cleared before any other line is written.
struct Status {
    bool terminal = false;
    double last = -1;     // when it was last shown; -1: never
    size_t length = 0;    // the length of the line on the terminal now; 0: none
};
Status g_status;

void Say(const std::string& text) {
    WriteError(ClearStatusText(g_status.terminal, g_status.length) + text);
    g_status.length = 0;
}

void ShowStatus(const std::string& status) {
    const double now = ClockSeconds();
    if (!ShowStatusNow(g_status.terminal, now, g_status.last)) return;
    WriteError(StatusText(g_status.terminal, status, g_status.length));
    g_status.last = now;
    if (g_status.terminal) g_status.length = status.size();
}

void Progress(const std::string& program, const std::string& what) {
    Say(Format("[%d/%d] %s: %s\n", g_case_number, g_case_count, program.c_str(), what.c_str()));
}

// Ctrl-C before a round was done: nothing to keep.
void StopIfInterrupted(const char* when) {
    if (!InterruptRequested()) return;
    Say(std::string("bench-suite: interrupted ") + when +
        ": no round was done, nothing to keep, nothing written\n");
    StopAsInterrupted();
}

// What a too short time limit proposes instead: the largest selection that would fit.
void SayProposal(const std::vector<ProgramCost>& costs, double budget, bool all_drawn) {
    const std::string proposal = ProposeSelection(costs, budget);
    Say(!proposal.empty() ? "bench-suite: this selection would fit: " + proposal + "\n"
        : all_drawn       ? std::string("bench-suite: no selection of kernels and regions fits it\n")
                          : std::string("bench-suite: no selection of kernels and regions fits it, "
                                        "of the programs drawn so far\n"));
}

// With a time limit, after every reference and warm-up render: when the time spent and the
// least that a verdict still needs (LeastSecondsLeft) pass the limit, says so at once,
// with a selection that would fit, rather than after every reference and the warm-up.
bool TooShortForAVerdict(const Options& options, const std::vector<ProgramSoFar>& programs,
                         double spent, const char* spent_on) {
    if (options.time_limit <= 0) return false;
    const int most = options.runs_given ? options.runs : kMaxBudgetRounds;
    const double least = LeastSecondsLeft(programs, std::min(most, kMinVerdictRuns));
    if (spent + least <= options.time_limit) return false;
    bool all_drawn = true;
    for (const ProgramSoFar& p : programs) all_drawn = all_drawn && p.reference >= 0;
    Say(Format("bench-suite: --time-limit %s: too short: after %s of %s, what is left takes at "
               "least %s; a verdict needs %d rounds\n",
               DurationText(options.time_limit).c_str(), DurationText(spent).c_str(), spent_on,
               DurationText(least).c_str(), kMinVerdictRuns));
    SayProposal(FreshRunCosts(programs, options.warmup), options.time_limit, all_drawn);
    return true;
}

// The programs of the warm-up as far as it has come, for the time limit's checks.
std::vector<ProgramSoFar> WarmUpSoFar(const Report& report, const std::vector<int>& programs,
                                      const std::vector<double>& reference_seconds,
                                      const std::vector<std::vector<double>>& measured) {
    std::vector<ProgramSoFar> so_far;
    for (size_t n = 0; n < programs.size(); ++n) {
        const ProgramResult& c = report.programs[programs[n]];
        so_far.push_back({c.kernel, c.region, reference_seconds[programs[n]],
                          EstimateSecondsLeft({measured[n]}, {1}),
                          report.options.warmup - static_cast<int>(measured[n].size())});
    }
    return so_far;
}

// Draws one kernel's reference on one region: its picture and the iteration count. The
// timed runs come later, in rounds (TimeCases).
ProgramResult PrepareCase(int kernel, int region, const Machine& machine, bool need_model_picture,
                       bool no_reference, Picture* reference) {
    ProgramResult c;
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
    if (c.available && no_reference) {
        // Without a reference the kernel's own runs count the iterations, and its picture
        // is not compared here (its PNG file can be, elsewhere).
        Progress(program, "no reference: iterations counted on the kernel's own runs, picture "
                          "not compared");
        c.compared = false;
        return c;
    }
    Progress(program, std::string("reference picture and iteration count (") +
                          kKernelNames[kernel].reference + ")");
    c.iterations = kKernelCode[kernel].reference(r);
    *reference = SurfacePicture();
    if (!c.available) {
        c.picture = *reference;
        return c;
    }
    c.matches_reference = true;
    return c;
}

// One render of a program, its picture checked against the reference; its seconds in
// `seconds`. A kept run is framed by two readings of the core clock, whose mean goes to
// `hz` (0 without the chain). Returns the line for the progress output.
std::string TimeOnce(ProgramResult* c, const Picture& reference, bool keep, double* seconds,
                     double* hz = nullptr) {
    const Region& r = kRegionNames[c->region].region;
    const double hz_before = keep ? ReadCoreHz() : 0;
    const Timing timing = c->compared ? kKernelCode[c->kernel].timed(r) : kKernelCode[c->kernel].counted(r);
    const double hz_after = keep ? ReadCoreHz() : 0;
    // The thread's own processor time where measured: the time others held the processor
    // counts no cycles of this render.
    const double cycles = RenderCycles(timing.processor_seconds >= 0 ? timing.processor_seconds : timing.seconds,
                                       hz_before, hz_after);
    if (hz) *hz = cycles > 0 ? 0.5 * (hz_before + hz_after) : 0;
    *seconds = timing.seconds;
    c->picture = SurfacePicture();
    if (!c->compared) c->iterations = g_passes;
    const bool matches = !c->compared || c->picture == reference;
    c->matches_reference = c->matches_reference && matches;
    if (keep) {
        c->samples.push_back(timing.seconds);
        c->tick_samples.push_back(timing.ticks);
        if (cycles > 0) c->cycle_samples.push_back(cycles);
        if (timing.processor_seconds >= 0) c->processor_samples.push_back(timing.processor_seconds);
    }
    return Format("%.4f s%s", timing.seconds, matches ? "" : ", picture differs from the reference");
}

// The warm-up of every program and of the empty-kernel sweep, then the timed runs in
// rounds: each round times every program once and the empty-kernel sweep of each region
// `per_round` times (so that it is timed kMinNothingRuns times at the least), in the order
// the schedule gives (shuffled per round unless the order is sequential). With a time
// limit the rounds are planned from the warm-up's times, and each round of the interleaved
// order starts only if it still fits. Ctrl-C ends the runs after the render under way; the
// rounds done are kept. Returns 0, or 2 when the time limit leaves no room for a verdict.
int TimeCases(Report* report, const std::vector<Picture>& references,
              const std::vector<double>& reference_seconds, double run_start) {
    Options& options = report->options;
    std::vector<int> programs;  // indexes into report->programs
    for (size_t i = 0; i < report->programs.size(); ++i) {
        if (report->programs[i].available) programs.push_back(static_cast<int>(i));
    }
    std::vector<int> sweeps;  // regions whose empty-kernel sweep is timed
    for (int g = 0; g < kRegionCount; ++g) {
        if (report->region_measured[g]) sweeps.push_back(g);
    }
    const int items = static_cast<int>(programs.size() + sweeps.size());
    // Every item's seconds so far, the warm-up's included: what the estimate goes by.
    std::vector<std::vector<double>> measured(items);
    double sweep_once[kRegionCount] = {0, 0};
    for (int run = 0; run < options.warmup; ++run) {
        for (size_t n = 0; n < programs.size(); ++n) {
            ProgramResult& c = report->programs[programs[n]];
            double seconds = 0;
            const std::string text = TimeOnce(&c, references[programs[n]], false, &seconds);
            measured[n].push_back(seconds);
            Say(Format("[warm-up %d/%d] %s: %s\n", run + 1, options.warmup,
                       ProgramName(c.kernel, c.region).c_str(), text.c_str()));
            StopIfInterrupted("in the warm-up");
            if (TooShortForAVerdict(options, WarmUpSoFar(*report, programs, reference_seconds, measured),
                                    ClockSeconds() - run_start, "references and warm-up"))
                return 2;
        }
        for (int g : sweeps) sweep_once[g] = TimedSweep<KernelNothing>(kRegionNames[g].region).seconds;
    }
    if (items == 0) return 0;

    int rounds = options.runs;
    const int most = options.time_limit > 0 && !options.runs_given ? kMaxBudgetRounds : options.runs;
    // With a time limit the interleaved order plans again after every round, from every
    // render measured so far, so that a slower or faster stretch moves the end.
    const bool replan = options.time_limit > 0 && options.interleaved;
    if (options.time_limit > 0) {
        rounds = most;
        if (options.warmup == 0 && !options.interleaved) {
            Say("bench-suite: --time-limit with --order sequential needs a warm-up to plan from\n");
            return 2;
        }
        if (options.warmup > 0) {
            // A round: every program's warm-up mean, and the empty-kernel sweeps as often
            // as a round of a run of kMinVerdictRuns rounds times them.
            double round = 0;
            const int sweeps_per_round = (kMinNothingRuns + kMinVerdictRuns - 1) / kMinVerdictRuns;
            for (size_t n = 0; n < programs.size(); ++n) round += EstimateSecondsLeft({measured[n]}, {1});
            for (int g : sweeps) round += sweeps_per_round * sweep_once[g];
            const double spent = ClockSeconds() - run_start;
            const BudgetPlan plan = PlanRounds(options.time_limit, spent, round, most);
            if (!plan.fits) {
                Say(Format("bench-suite: --time-limit %s: too short: after %s of references and "
                           "warm-up, %d round%s of about %s fit%s; a verdict needs %d\n",
                           DurationText(options.time_limit).c_str(), DurationText(spent).c_str(),
                           plan.rounds, plan.rounds == 1 ? "" : "s", DurationText(round).c_str(),
                           plan.rounds == 1 ? "s" : "", kMinVerdictRuns));
                SayProposal(FreshRunCosts(WarmUpSoFar(*report, programs, reference_seconds, measured),
                                          options.warmup),
                            options.time_limit, true);
                return 2;
            }
            rounds = plan.rounds;
        }
    }
    const int per_round = (kMinNothingRuns + rounds - 1) / rounds;
    for (size_t s = 0; s < sweeps.size(); ++s) {
        if (options.warmup > 0) measured[programs.size() + s].push_back(per_round * sweep_once[sweeps[s]]);
    }
    report->rounds_planned = rounds;
    std::vector<int> left(items, rounds);
    const double first_estimate = EstimateSecondsLeft(measured, left);
    std::string plan_text =
        options.interleaved
            ? Format("each in an order shuffled with seed %u", static_cast<unsigned>(options.seed))
            : std::string("sequential: every run of one program before the next");
    if (options.time_limit > 0)
        plan_text += replan ? ", as many as fit the time limit, planned again after every round"
                            : ", as many as fit the time limit";
    if (first_estimate >= 0) plan_text += ", about " + DurationText(first_estimate);
    Say(Format("timed runs: %d round%s, %s\n", rounds, rounds == 1 ? "" : "s", plan_text.c_str()));

    const std::vector<int> schedule =
        RunSchedule(items, replan ? most : rounds, options.seed, options.interleaved);
    std::vector<double> nothing[kRegionCount];
    std::vector<std::vector<double>> hz_by_round;  // the core clock around each round's renders
    std::vector<int> done(items, 0);
    double timed = 0;  // the seconds of the timed renders so far
    int position = 0;
    for (int item : schedule) {
        if (replan && position > 0 && position % items == 0) {
            const int finished = position / items;
            const double round = EstimateSecondsLeft(measured, std::vector<int>(items, 1));
            const double time_left = options.time_limit - (ClockSeconds() - run_start);
            // Whole rounds, at most the most wanted (no floor: the Windows 98 C library lacks it).
            const double fit_rounds = round > 0 ? time_left / round : most;
            const int fit = fit_rounds <= 0 ? 0 : fit_rounds >= most ? most : static_cast<int>(fit_rounds);
            rounds = std::min(most, finished + std::max(0, fit));
            if (rounds <= finished) {
                rounds = finished;
                Say(Format("time limit: stopping after round %d, the next would end beyond it\n",
                           finished));
                break;
            }
        }
        ++position;
        const int run = ++done[item];
        double seconds = 0;
        if (item < static_cast<int>(programs.size())) {
            const int i = programs[item];
            ProgramResult& c = report->programs[i];
            double hz = 0;
            const std::string text = TimeOnce(&c, references[i], true, &seconds, &hz);
            if (hz > 0) {
                if (hz_by_round.size() < static_cast<size_t>(run)) hz_by_round.resize(run);
                hz_by_round[run - 1].push_back(hz);
            }
            Say(Format("[round %d/%d] %s: run %d/%d: %s\n", run, rounds,
                       ProgramName(c.kernel, c.region).c_str(), run, rounds, text.c_str()));
        } else {
            const int g = sweeps[item - programs.size()];
            std::vector<double> these;
            for (int k = 0; k < per_round; ++k)
                these.push_back(TimedSweep<KernelNothing>(kRegionNames[g].region).seconds);
            for (double t : these) seconds += t;
            nothing[g].insert(nothing[g].end(), these.begin(), these.end());
            Say(Format("[round %d/%d] empty-kernel sweep, %s: %d runs, median %.6f s\n", run,
                       rounds, kRegionNames[g].name, per_round, Median(these)));
        }
        measured[item].push_back(seconds);
        timed += seconds;
        if (InterruptRequested()) {
            report->interrupted = true;
            break;
        }
        for (int k = 0; k < items; ++k) left[k] = rounds - done[k];
        const int round = options.interleaved ? (position - 1) / items + 1 : run;
        ShowStatus(ProgressText(round, rounds, timed, EstimateSecondsLeft(measured, left)));
    }
    Say("");
    report->rounds_planned = rounds;
    // What the outputs hold: the rounds every program finished.
    const int rounds_done = *std::min_element(done.begin(), done.end());
    if (report->interrupted && rounds_done == rounds) {
        // The Ctrl-C came during the last render, which the run let finish: every round is
        // done, so the run is whole and ends as a finished one does.
        report->interrupted = false;
        Say("bench-suite: Ctrl-C came during the last render, which completed the run: the "
            "outputs hold every round\n");
    }
    if (report->interrupted) {
        if (rounds_done == 0) StopIfInterrupted("in the first round");
        Say(Format("bench-suite: interrupted in round %d of %d: the outputs hold the %d round%s "
                   "done\n", rounds_done + 1, rounds, rounds_done, rounds_done == 1 ? "" : "s"));
    }
    options.runs = rounds_done;
    report->nothing_runs = sweeps.empty() ? 0 : per_round * rounds_done;
    for (int g : sweeps) {
        nothing[g].resize(std::min(nothing[g].size(), static_cast<size_t>(per_round * rounds_done)));
        report->nothing[g] = Summarize(nothing[g]);
    }
    if (hz_by_round.size() > static_cast<size_t>(rounds_done)) hz_by_round.resize(rounds_done);
    CoreClock& clock = report->machine.core_clock;
    const CoreClock measured_clock = SummarizeCoreClock(hz_by_round);
    clock.hz = measured_clock.hz;
    clock.relative_mad = measured_clock.relative_mad;
    clock.min_hz = measured_clock.min_hz;
    clock.max_hz = measured_clock.max_hz;
    clock.rounds = measured_clock.rounds;
    for (int i : programs) {
        ProgramResult& c = report->programs[i];
        const size_t keep = static_cast<size_t>(rounds_done);
        if (c.samples.size() > keep) c.samples.resize(keep);
        if (c.tick_samples.size() > keep) c.tick_samples.resize(keep);
        if (c.processor_samples.size() > keep) c.processor_samples.resize(keep);
        if (c.cycle_samples.size() > keep) c.cycle_samples.resize(keep);
        if (c.cycle_samples.size() != c.samples.size()) c.cycle_samples.clear();
        c.cycles = Summarize(c.cycle_samples);
        if (!c.cycle_samples.empty() && c.iterations > 0)
            c.cycles_per_iteration = c.cycles.median / static_cast<double>(c.iterations);
        c.seconds = Summarize(c.samples);
        if (c.processor_samples.size() != c.samples.size()) c.processor_samples.clear();
        c.processor_seconds = Summarize(c.processor_samples);
        c.ns_per_iteration = c.iterations > 0 ? 1e9 * c.seconds.median / c.iterations : 0;
        if (report->machine.has_tsc && c.iterations > 0)
            c.ticks_per_iteration = Median(c.tick_samples) / static_cast<double>(c.iterations);
    }
    return 0;
}

// Speed relative to the fastest kernel on the region, and the share outside the kernel.
void CompareCases(Report* report) {
    for (ProgramResult& c : report->programs) {
        if (!c.available) continue;
        double fastest = c.seconds.median;
        for (const ProgramResult& o : report->programs) {
            if (o.available && o.region == c.region) fastest = std::min(fastest, o.seconds.median);
        }
        c.relative_speed = c.seconds.median > 0 ? fastest / c.seconds.median : 1.0;
        c.outside_share =
            c.seconds.median > 0 ? report->nothing[c.region].median / c.seconds.median : 0.0;
    }
}

// Pixel differences between the two kernels of each precision, per region, where both were
// selected. The 3DNow! pair is compared through its models when it cannot run here.
std::string CompareKernelPairs(Report* report, const std::string& images) {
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

// The programs this run will time: selected, and executable here.
std::vector<std::string> ProgramsToTime(const Options& options, const Machine& machine) {
    std::vector<std::string> programs;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            if (options.kernels[k] && options.regions[g] && Unavailability(k, machine).empty())
                programs.push_back(ProgramName(k, g));
        }
    }
    return programs;
}

}  // namespace

int RunSuite(int argc, char** argv) {
    Options options;
    std::string error = ParseOptions(argc, argv, &options);
    if (error.empty() && options.help) {
        WriteOutput(UsageText());
        return 0;
    }
    if (error.empty() && options.version) {
        WriteOutput(std::string("bench-suite ") + kSuiteVersion + "\n");
        return 0;
    }
    if (error.empty()) error = CheckOutputs(options);
    if (!error.empty()) {
        WriteError("bench-suite: " + error + "\n");
        return 2;
    }

    Report report;
    report.machine = ReadMachine();
    Machine& machine = report.machine;
    SavedResult base;
    if (!options.compare.empty()) {
        error = LoadSavedResult(options.compare, ProgramsToTime(options, machine), &base);
        if (!error.empty()) {
            WriteError("bench-suite: --compare: " + error + "\n");
            return 2;
        }
    }
    if (machine.emulated) {
        // Emulated times mean nothing; draw and check each picture once unless asked.
        if (!options.runs_given) options.runs = kEmulatedRuns;
        // A time limit plans its rounds from the warm-up: it keeps the one warm-up.
        if (!options.warmup_given && options.time_limit == 0) options.warmup = kEmulatedWarmup;
        WriteError("bench-suite: emulated processor (" + machine.emulation_evidence +
                   "): the times and cycles are emulated, not comparable\n");
    }
    if (!options.seed_given) {
        // A seed from the clock; the outputs name it, so that --seed repeats the order.
        const double now = ClockSeconds();
        options.seed = static_cast<uint32_t>(static_cast<uint64_t>((now - static_cast<uint64_t>(now)) * 1e9) % 1000000000u);
    }
    report.options = options;
    report.affinity = PinToCurrentProcessor();
    CalibrateChain(&machine);
    if (!options.images.empty()) {
        error = MakeImageFolder(options.images);
        if (!error.empty()) {
            WriteError("bench-suite: " + error + "\n");
            return 2;
        }
    }

    // The counter's rate against the clock, over every render of the run.
    const double run_start = ClockSeconds();
    const uint64_t run_start_ticks = ReadTsc();
    g_case_count = 0;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) g_case_count += options.kernels[k] && options.regions[g];
    }
    g_status.terminal = ErrorIsTerminal();
    FinishRenderOnInterrupt(true);
    std::vector<Picture> references;
    std::vector<double> reference_seconds;  // each case's preparation, for a budget's proposal
    std::vector<ProgramSoFar> so_far;  // the programs to time: a time limit too short shows early
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            if (options.kernels[k] && options.regions[g] && Unavailability(k, machine).empty())
                so_far.push_back({k, g, -1, -1, options.warmup});
        }
    }
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            if (!options.kernels[k] || !options.regions[g]) continue;
            ++g_case_number;
            // A kernel that cannot run still needs its model's picture when its partner of
            // the same precision is selected, for the pair's pixel differences.
            const int partner = k ^ 1;
            references.push_back(Picture());
            const double start = ClockSeconds();
            report.programs.push_back(
                PrepareCase(k, g, machine, options.kernels[partner], options.no_reference,
                            &references.back()));
            reference_seconds.push_back(ClockSeconds() - start);
            StopIfInterrupted("while drawing the references");
            for (ProgramSoFar& p : so_far) {
                if (p.kernel == k && p.region == g) p.reference = reference_seconds.back();
            }
            if (TooShortForAVerdict(options, so_far, ClockSeconds() - run_start, "references"))
                return 2;
        }
    }

    // The same sweep with a kernel that does nothing, the cost outside the kernel, is timed
    // in the same rounds on each region where a kernel is timed.
    for (const ProgramResult& c : report.programs) {
        if (c.available) report.region_measured[c.region] = true;
    }
    if (TimeCases(&report, references, reference_seconds, run_start) != 0) return 2;
    // The outputs take moments to write: Ctrl-C there stops at once.
    FinishRenderOnInterrupt(false);
    references.clear();
    const uint64_t run_ticks = ReadTsc() - run_start_ticks;
    const double run_seconds = ClockSeconds() - run_start;
    if (options.time_limit > 0)
        WriteError(Format("bench-suite: the run took %.0f s of the time limit of %.0f s\n",
                          run_seconds, options.time_limit));
    if (machine.has_tsc && run_seconds > 0) machine.tsc_hz = static_cast<double>(run_ticks) / run_seconds;
    CompareCases(&report);
    CompareKernels(&report);
    if (!options.compare.empty()) report.comparison = CompareWithSavedResult(report, base);

    int status = 0;
    for (const ProgramResult& c : report.programs) {
        if (c.available && c.compared && !c.matches_reference) status = 1;
    }
    std::vector<std::string> errors;
    if (!options.images.empty()) {
        for (const ProgramResult& c : report.programs) {
            if (!c.available) continue;
            const std::string name = std::string(kKernelNames[c.kernel].short_name) + "-" +
                                     kRegionNames[c.region].short_name + ".png";
            error = WritePngAtomically(options.images + "/" + name, c.picture);
            if (!error.empty()) errors.push_back(error);
        }
    }
    error = CompareKernelPairs(&report, options.images);
    if (!error.empty()) errors.push_back(error);

    std::vector<Output> outputs = options.outputs;
    for (Output& o : outputs) {
        if (!o.path.empty()) o.contents = FormatRunOutput(o.option, report);
    }
    // An output on standard output keeps it to itself: the table goes to standard error.
    (OnStandardOutput(outputs) ? WriteError : WriteOutput)(FormatTable(report));
    for (const std::string& e : WriteOutputs(outputs)) errors.push_back(e);
    for (const std::string& e : errors) WriteError("bench-suite: " + e + "\n");
    if (!errors.empty()) status = 1;
    else if (report.interrupted) status = kInterruptedStatus;
    if (status == 1 && errors.empty())
        WriteError("bench-suite: a picture differs from its reference\n");
    return status;
}
