// The run loop: references, warm-up, the rounds' plan, the timed rounds and what Ctrl-C
// keeps, each a phase of its own over one state; every render through the sampler, every
// line a person reads through the observer.
#include <algorithm>

#include "runner.h"

#include "core_clock.h"
#include "progress.h"
#include "system.h"

namespace {

// The state the phases share.
struct Loop {
    const Sampler* sampler = nullptr;
    const RunObserver* observer = nullptr;
    Report* report = nullptr;
    double start = 0;  // the sampler's clock when the run began
    std::vector<Picture> references;        // each program's reference picture
    std::vector<double> reference_seconds;  // the time each program's reference took
    int selected = 0;  // the programs selected, each drawn or said unavailable in turn
    // The items of the timed rounds: the programs to time (indexes into report->result.programs),
    // then the regions whose empty-kernel sweep is timed.
    std::vector<int> timed;
    std::vector<int> sweeps;
    // Every item's seconds so far, the warm-up's included: what the estimates go by.
    std::vector<std::vector<double>> measured;
    double sweep_once[kRegionCount] = {0, 0};  // one empty-kernel sweep of the warm-up
    int sweeps_per_round = 0;  // empty-kernel sweeps of a region in each round
    std::vector<double> empty_sweeps[kRegionCount];  // every timed empty-kernel sweep
    std::vector<std::vector<double>> hz_by_round;  // the core clock around each round's renders
    std::vector<int> done;  // each item's timed runs done
};

int Items(const Loop& loop) { return static_cast<int>(loop.timed.size() + loop.sweeps.size()); }
double Elapsed(const Loop& loop) { return loop.sampler->clock(loop.sampler->context) - loop.start; }
void Say(const Loop& loop, const std::string& text) {
    loop.observer->say(loop.observer->context, text);
}
void Step(const Loop& loop, const std::string& text) {
    (loop.observer->step ? loop.observer->step : loop.observer->say)(loop.observer->context, text);
}
const Options& OptionsOf(const Loop& loop) { return loop.report->options; }
const RunRecord& RecordOf(const Loop& loop) { return loop.report->record; }

// Ctrl-C before a round was done: nothing to keep.
bool StoppedBeforeARound(const Loop& loop, const char* when) {
    if (!loop.sampler->interrupted(loop.sampler->context)) return false;
    Say(loop, std::string("bench-suite: interrupted ") + when +
                  ": no round was done, nothing to keep, nothing written\n");
    return true;
}

// What a too short time limit proposes instead: the largest selection that would fit.
void SayProposal(const Loop& loop, const std::vector<ProgramCost>& costs, bool all_drawn) {
    const std::string proposal = ProposeSelection(costs, OptionsOf(loop).time_limit);
    Say(loop, !proposal.empty() ? "bench-suite: this selection would fit: " + proposal + "\n"
              : all_drawn       ? std::string("bench-suite: no selection of kernels and regions fits it\n")
                                : std::string("bench-suite: no selection of kernels and regions fits it, "
                                              "of the programs drawn so far\n"));
}

// With a time limit, after every reference and warm-up render: when the time spent and the
// least that a verdict still needs (LeastSecondsLeft) pass the limit, says so at once,
// with a selection that would fit, rather than after every reference and the warm-up.
bool TooShortForAVerdict(const Loop& loop, const std::vector<ProgramSoFar>& programs,
                         const char* spent_on) {
    const Options& options = OptionsOf(loop);
    if (options.time_limit <= 0) return false;
    const double spent = Elapsed(loop);
    const int most = options.runs_given ? options.runs : kMaxBudgetRounds;
    const double least = LeastSecondsLeft(programs, std::min(most, kMinVerdictRuns));
    if (spent + least <= options.time_limit) return false;
    bool all_drawn = true;
    for (const ProgramSoFar& p : programs) all_drawn = all_drawn && p.reference >= 0;
    Say(loop, Format("bench-suite: --time-limit %s: too short: after %s of %s, what is left takes "
                     "at least %s; a verdict needs %d rounds\n",
                     DurationText(options.time_limit).c_str(), DurationText(spent).c_str(), spent_on,
                     DurationText(least).c_str(), kMinVerdictRuns));
    SayProposal(loop, FreshRunCosts(programs, RecordOf(loop).warmup), all_drawn);
    return true;
}

// The programs to time as far as the warm-up has come, for the time limit's checks.
std::vector<ProgramSoFar> WarmUpSoFar(const Loop& loop) {
    std::vector<ProgramSoFar> so_far;
    for (size_t n = 0; n < loop.timed.size(); ++n) {
        const ProgramResult& p = loop.report->result.programs[loop.timed[n]];
        so_far.push_back({p.kernel, p.region, loop.reference_seconds[loop.timed[n]],
                          EstimateSecondsLeft({loop.measured[n]}, {1}),
                          RecordOf(loop).warmup - static_cast<int>(loop.measured[n].size())});
    }
    return so_far;
}

// Draws one program's reference: its picture and the iteration count. A kernel that
// cannot run here is drawn by its model only when `need_model_picture`.
ProgramResult PrepareProgram(const Loop& loop, int kernel, int region, bool need_model_picture,
                             Picture* reference, Picture* picture) {
    ProgramResult p;
    p.program = ProgramName(kernel, region);
    p.kernel = kernel;
    p.region = region;
    p.reason = Unavailability(kernel, loop.sampler->built(loop.sampler->context, kernel),
                              loop.report->machine);
    p.available = p.reason.empty();
    const std::string prefix = Format("[%d/%d] %s: ", static_cast<int>(loop.report->result.programs.size()) + 1,
                                      loop.selected,
                                      ProgramName(kernel, region).c_str());
    if (!p.available && !need_model_picture) return p;
    if (p.available && OptionsOf(loop).no_reference) {
        // Without a reference the kernel's own runs count the iterations, and its picture
        // is not compared here (its PNG file can be, elsewhere).
        Step(loop, prefix + "no reference: iterations counted on the kernel's own runs, picture "
                           "not compared\n");
        p.picture_matches = -1;
        return p;
    }
    Step(loop, prefix + "reference: " + ReferenceWords(kernel) + "\n");
    p.iterations = loop.sampler->reference(loop.sampler->context, kernel, region, reference);
    if (!p.available) {
        *picture = *reference;
        return p;
    }
    p.picture_matches = 1;
    return p;
}

// One render of the program at `index`, its picture checked against the reference; its
// seconds in `seconds`. A kept run is framed by two readings of the core clock, whose mean
// goes to `hz` (0 without the chain). Returns the line for the progress output.
std::string RenderOnce(Loop* loop, int index, bool keep, double* seconds, double* hz = nullptr) {
    ProgramResult& p = loop->report->result.programs[index];
    Picture& picture = loop->report->pictures[index];
    const bool compared = p.picture_matches >= 0;
    const Sample s = loop->sampler->render(loop->sampler->context, p.kernel, p.region, !compared, keep, &picture);
    // The thread's own processor time where measured: the time others held the processor
    // counts no cycles of this render.
    const double cycles = RenderCycles(s.processor_seconds >= 0 ? s.processor_seconds : s.seconds,
                                       s.hz_before, s.hz_after);
    if (hz) *hz = cycles > 0 ? 0.5 * (s.hz_before + s.hz_after) : 0;
    *seconds = s.seconds;
    if (!compared) p.iterations = s.passes;
    const bool matches = !compared || picture == loop->references[index];
    if (!matches) p.picture_matches = 0;
    if (keep) {
        p.samples[kWallTime].push_back(s.seconds);
        if (s.ticks > 0) p.samples[kCounterTicks].push_back(s.ticks);
        if (cycles > 0) p.samples[kCoreCycles].push_back(cycles);
        if (s.processor_seconds >= 0) p.samples[kProcessorTime].push_back(s.processor_seconds);
    }
    return Format("%.4f s%s", s.seconds, matches ? "" : ", picture differs from the reference");
}

// Every selected program's reference, in the suite's order.
RunOutcome DrawReferences(Loop* loop) {
    const Options& options = OptionsOf(*loop);
    const Machine& machine = loop->report->machine;
    const std::vector<ProgramPick> selected = SelectedPrograms(options);
    loop->selected = static_cast<int>(selected.size());
    // The programs to time, as a time limit too short reckons with them while their
    // references are drawn.
    std::vector<ProgramSoFar> to_time;
    for (const ProgramPick& s : selected) {
        const bool built = loop->sampler->built(loop->sampler->context, s.kernel);
        if (Unavailability(s.kernel, built, machine).empty())
            to_time.push_back({s.kernel, s.region, -1, -1, RecordOf(*loop).warmup});
    }
    // Why a program cannot run, once for all the programs it concerns.
    std::vector<ProgramResult> unavailable;
    for (const ProgramPick& s : selected) {
        ProgramResult p;
        p.kernel = s.kernel;
        p.reason = Unavailability(s.kernel, loop->sampler->built(loop->sampler->context, s.kernel), machine);
        if (!p.reason.empty()) unavailable.push_back(p);
    }
    for (const std::string& line : UnavailableLines(unavailable)) Step(*loop, line + "\n");
    for (const ProgramPick& s : selected) {
        // A kernel that cannot run still needs its model's picture when its partner of the
        // same precision is selected, for the pair's pixel differences.
        const bool partner_selected = options.kernels[s.kernel ^ 1];
        loop->references.push_back(Picture());
        loop->report->pictures.push_back(Picture());
        const double started = loop->sampler->clock(loop->sampler->context);
        loop->report->result.programs.push_back(PrepareProgram(*loop, s.kernel, s.region, partner_selected,
                                                               &loop->references.back(),
                                                               &loop->report->pictures.back()));
        loop->reference_seconds.push_back(loop->sampler->clock(loop->sampler->context) - started);
        if (StoppedBeforeARound(*loop, "while drawing the references")) return kRunNothingKept;
        for (ProgramSoFar& p : to_time) {
            if (p.kernel == s.kernel && p.region == s.region) p.reference = loop->reference_seconds.back();
        }
        if (TooShortForAVerdict(*loop, to_time, "references")) return kRunTooShort;
    }
    Report* report = loop->report;
    for (size_t i = 0; i < report->result.programs.size(); ++i) {
        if (report->result.programs[i].available) {
            loop->timed.push_back(static_cast<int>(i));
            // The same sweep with a kernel that does nothing, the cost outside the kernel,
            // is timed in the same rounds on each region where a kernel is timed.
            report->region_measured[report->result.programs[i].region] = true;
        }
    }
    for (int region = 0; region < kRegionCount; ++region) {
        if (report->region_measured[region]) loop->sweeps.push_back(region);
    }
    loop->measured.assign(Items(*loop), std::vector<double>());
    return kRunComplete;
}

// The warm-up: every program `warmup` times, and the empty-kernel sweep of each region.
RunOutcome WarmUp(Loop* loop) {
    const int warmup = RecordOf(*loop).warmup;
    for (int run = 0; run < warmup; ++run) {
        for (size_t n = 0; n < loop->timed.size(); ++n) {
            const ProgramResult& p = loop->report->result.programs[loop->timed[n]];
            double seconds = 0;
            const std::string text = RenderOnce(loop, loop->timed[n], false, &seconds);
            loop->measured[n].push_back(seconds);
            Step(*loop, Format("[warm-up %d/%d] %s: %s\n", run + 1, warmup,
                              ProgramName(p.kernel, p.region).c_str(), text.c_str()));
            if (StoppedBeforeARound(*loop, "in the warm-up")) return kRunNothingKept;
            if (TooShortForAVerdict(*loop, WarmUpSoFar(*loop), "references and warm-up"))
                return kRunTooShort;
        }
        for (int region : loop->sweeps)
            loop->sweep_once[region] = loop->sampler->empty_sweep(loop->sampler->context, region);
    }
    return kRunComplete;
}

// The rounds to time: --runs, or with a time limit as many as fit after the warm-up, up to
// `most`. Says the plan.
RunOutcome PlanTheRounds(Loop* loop, int most, bool replan, int* rounds) {
    const Options& options = OptionsOf(*loop);
    const int warmup = RecordOf(*loop).warmup;
    *rounds = RecordOf(*loop).runs;
    if (options.time_limit > 0) {
        *rounds = most;
        if (warmup == 0 && !options.interleaved) {
            Say(*loop, "bench-suite: --time-limit with --order sequential needs a warm-up to plan from\n");
            return kRunTooShort;
        }
        if (warmup > 0) {
            // A round: every program's warm-up mean, and the empty-kernel sweeps as often
            // as a round of a run of kMinVerdictRuns rounds times them.
            double round = 0;
            const int sweeps_per_round = (kMinNothingRuns + kMinVerdictRuns - 1) / kMinVerdictRuns;
            for (size_t n = 0; n < loop->timed.size(); ++n)
                round += EstimateSecondsLeft({loop->measured[n]}, {1});
            for (int region : loop->sweeps) round += sweeps_per_round * loop->sweep_once[region];
            const double spent = Elapsed(*loop);
            const BudgetPlan plan = PlanRounds(options.time_limit, spent, round, most);
            if (!plan.fits) {
                Say(*loop, Format("bench-suite: --time-limit %s: too short: after %s of references "
                                  "and warm-up, %d round%s of about %s fit%s; a verdict needs %d\n",
                                  DurationText(options.time_limit).c_str(), DurationText(spent).c_str(),
                                  plan.rounds, plan.rounds == 1 ? "" : "s", DurationText(round).c_str(),
                                  plan.rounds == 1 ? "s" : "", kMinVerdictRuns));
                SayProposal(*loop, FreshRunCosts(WarmUpSoFar(*loop), warmup), true);
                return kRunTooShort;
            }
            *rounds = plan.rounds;
        }
    }
    loop->sweeps_per_round = (kMinNothingRuns + *rounds - 1) / *rounds;
    for (size_t s = 0; s < loop->sweeps.size(); ++s) {
        if (warmup > 0)
            loop->measured[loop->timed.size() + s].push_back(loop->sweeps_per_round *
                                                             loop->sweep_once[loop->sweeps[s]]);
    }
    const double first_estimate = EstimateSecondsLeft(loop->measured, std::vector<int>(Items(*loop), *rounds));
    std::string plan_text =
        options.interleaved
            ? Format("each in an order shuffled with seed %u", static_cast<unsigned>(RecordOf(*loop).seed))
            : std::string("sequential: every run of one program before the next");
    if (options.time_limit > 0)
        plan_text += replan ? ", as many as fit the time limit, planned again after every round"
                            : ", as many as fit the time limit";
    if (first_estimate >= 0) plan_text += ", about " + DurationText(first_estimate);
    Say(*loop, Format("timed runs: %d round%s, %s\n", *rounds, *rounds == 1 ? "" : "s", plan_text.c_str()));
    return kRunComplete;
}

// The rounds a time limit still allows after `finished` rounds, at most `most`: whole
// rounds of the mean round so far.
int RoundsThatFit(const Loop& loop, int finished, int most) {
    const double round = EstimateSecondsLeft(loop.measured, std::vector<int>(Items(loop), 1));
    const double time_left = OptionsOf(loop).time_limit - Elapsed(loop);
    // Whole rounds, at most the most wanted (no floor: the Windows 98 C library lacks it).
    const double fit_rounds = round > 0 ? time_left / round : most;
    const int fit = fit_rounds <= 0 ? 0 : fit_rounds >= most ? most : static_cast<int>(fit_rounds);
    return std::min(most, finished + std::max(0, fit));
}

// One timed item of the schedule: a program's render, or a round's empty-kernel sweeps of
// a region. Returns its seconds.
double TimeItem(Loop* loop, int item, int run, int rounds) {
    double seconds = 0;
    if (item < static_cast<int>(loop->timed.size())) {
        const int index = loop->timed[item];
        const ProgramResult& p = loop->report->result.programs[index];
        double hz = 0;
        const std::string text = RenderOnce(loop, index, true, &seconds, &hz);
        if (hz > 0) {
            if (loop->hz_by_round.size() < static_cast<size_t>(run)) loop->hz_by_round.resize(run);
            loop->hz_by_round[run - 1].push_back(hz);
        }
        Step(*loop, Format("[round %d/%d] %s: run %d/%d: %s\n", run, rounds,
                          ProgramName(p.kernel, p.region).c_str(), run, rounds, text.c_str()));
        return seconds;
    }
    const int region = loop->sweeps[item - loop->timed.size()];
    std::vector<double> these;
    for (int k = 0; k < loop->sweeps_per_round; ++k)
        these.push_back(loop->sampler->empty_sweep(loop->sampler->context, region));
    for (double t : these) seconds += t;
    loop->empty_sweeps[region].insert(loop->empty_sweeps[region].end(), these.begin(), these.end());
    Step(*loop, Format("[round %d/%d] empty-kernel sweep, %s: %d runs, median %.6f s\n", run, rounds,
                      kRegionNames[region].short_name, loop->sweeps_per_round, Median(these)));
    return seconds;
}

// The timed rounds in the schedule's order. With `replan`, before each round after the
// first the rounds are planned again from every render so far, and a round starts only if
// it still fits. Ctrl-C stops after the render under way. Returns the rounds planned last.
int TimeRounds(Loop* loop, int rounds, int most, bool replan) {
    const Options& options = OptionsOf(*loop);
    const int items = Items(*loop);
    const std::vector<int> schedule =
        RunSchedule(items, replan ? most : rounds, RecordOf(*loop).seed, options.interleaved);
    loop->done.assign(items, 0);
    std::vector<int> left(items, rounds);
    double timed = 0;  // the seconds of the timed renders so far
    int position = 0;
    for (int item : schedule) {
        if (replan && position > 0 && position % items == 0) {
            const int finished = position / items;
            rounds = RoundsThatFit(*loop, finished, most);
            if (rounds <= finished) {
                rounds = finished;
                Say(*loop, Format("time limit: stopping after round %d, the next would end beyond it\n",
                                  finished));
                break;
            }
        }
        ++position;
        const int run = ++loop->done[item];
        const double seconds = TimeItem(loop, item, run, rounds);
        loop->measured[item].push_back(seconds);
        timed += seconds;
        if (loop->sampler->interrupted(loop->sampler->context)) {
            loop->report->record.interrupted = true;
            break;
        }
        for (int k = 0; k < items; ++k) left[k] = rounds - loop->done[k];
        const int round = options.interleaved ? (position - 1) / items + 1 : run;
        loop->observer->status(loop->observer->context,
                               ProgressText(round, rounds, timed, EstimateSecondsLeft(loop->measured, left)));
    }
    Say(*loop, "");
    return rounds;
}

// A program's samples cut to the rounds done, and their figures.
void KeepRounds(ProgramResult* p, int rounds_done) {
    const size_t keep = static_cast<size_t>(rounds_done);
    for (std::vector<double>& samples : p->samples) {
        if (samples.size() > keep) samples.resize(keep);
    }
    // A measure taken in only some of the runs (a chain that failed once, a counter that
    // read nothing) is not the same runs: it is left out.
    for (std::vector<double>& samples : p->samples) {
        if (samples.size() != p->samples[kWallTime].size()) samples.clear();
    }
}

// What the outputs hold: the rounds every program finished, with the empty-kernel sweeps
// timed in them. A Ctrl-C during the last render, which the run let finish, leaves the run
// whole.
RunOutcome KeepRoundsDone(Loop* loop, int rounds) {
    RunRecord& record = loop->report->record;
    record.rounds_planned = rounds;
    const auto programs_done = loop->done.begin() + static_cast<long>(loop->timed.size());
    const int rounds_done = *std::min_element(loop->done.begin(), programs_done);
    if (record.interrupted && rounds_done == rounds) {
        record.interrupted = false;
        Say(*loop, "bench-suite: Ctrl-C came during the last render, which completed the run: the "
                   "outputs hold every round\n");
    }
    if (record.interrupted) {
        if (rounds_done == 0 && StoppedBeforeARound(*loop, "in the first round")) return kRunNothingKept;
        Say(*loop, Format("bench-suite: interrupted in round %d of %d: the outputs hold the %d round%s "
                          "done\n", rounds_done + 1, rounds, rounds_done, rounds_done == 1 ? "" : "s"));
    }
    record.rounds_done = rounds_done;
    // The sweeps of the rounds kept: a Ctrl-C may have come before a round's sweeps (in
    // the sequential order, before any), and a region without them is not measured.
    record.empty_sweep_runs = 0;
    for (size_t s = 0; s < loop->sweeps.size(); ++s) {
        const int region = loop->sweeps[s];
        std::vector<double>& sweeps = loop->empty_sweeps[region];
        const int rounds_kept = std::min(rounds_done, loop->done[loop->timed.size() + s]);
        sweeps.resize(std::min(sweeps.size(), static_cast<size_t>(loop->sweeps_per_round * rounds_kept)));
        const int runs = static_cast<int>(sweeps.size());
        loop->report->region_measured[region] = runs > 0;
        if (runs == 0) continue;
        record.empty_sweep_runs = record.empty_sweep_runs == 0 ? runs : std::min(record.empty_sweep_runs, runs);
        loop->report->empty_sweep[region] = Summarize(sweeps);
    }
    if (loop->hz_by_round.size() > static_cast<size_t>(rounds_done)) loop->hz_by_round.resize(rounds_done);
    CoreClock& clock = loop->report->machine.core_clock;
    const CoreClock measured_clock = SummarizeCoreClock(loop->hz_by_round);
    clock.hz = measured_clock.hz;
    clock.relative_mad = measured_clock.relative_mad;
    clock.min_hz = measured_clock.min_hz;
    clock.max_hz = measured_clock.max_hz;
    clock.rounds = measured_clock.rounds;
    for (int index : loop->timed)
        KeepRounds(&loop->report->result.programs[index], rounds_done);
    return kRunComplete;
}

}  // namespace

RunRecord PlanRecord(const Options& options, bool emulated, uint32_t clock_seed) {
    RunRecord record;
    record.runs = options.runs;
    record.warmup = options.warmup;
    record.emulated = emulated;
    if (emulated) {
        // Emulated times mean nothing; draw and check each picture once unless asked.
        if (!options.runs_given) record.runs = kEmulatedRuns;
        // A time limit plans its rounds from the warm-up: it keeps the one warm-up.
        if (!options.warmup_given && options.time_limit == 0) record.warmup = kEmulatedWarmup;
    }
    record.seed = options.seed_given ? options.seed : clock_seed;
    record.rounds_planned = record.runs;
    return record;
}

std::string Unavailability(int kernel, bool built, const Machine& machine) {
    if (!built) {
        return machine.assembly ? "3DNow! kernels not built into this program"
                                : "3DNow! kernels not built (portable kernels)";
    }
    if (kKernelNames[kernel].is_3dnow && !machine.has_3dnow)
        return "processor has no 3DNow! (" + machine.probe + " says no)";
    return "";
}

RunOutcome RunPrograms(const Sampler& sampler, const RunObserver& observer, Report* report) {
    Loop loop;
    loop.sampler = &sampler;
    loop.observer = &observer;
    loop.report = report;
    loop.start = sampler.clock(sampler.context);
    RunOutcome outcome = DrawReferences(&loop);
    if (outcome == kRunComplete) outcome = WarmUp(&loop);
    if (outcome != kRunComplete || Items(loop) == 0) return outcome;

    const Options& options = report->options;
    const int most = options.time_limit > 0 && !options.runs_given ? kMaxBudgetRounds : options.runs;
    // With a time limit the interleaved order plans again after every round, from every
    // render measured so far, so that a slower or faster stretch moves the end.
    const bool replan = options.time_limit > 0 && options.interleaved;
    int rounds = 0;
    outcome = PlanTheRounds(&loop, most, replan, &rounds);
    if (outcome != kRunComplete) return outcome;
    rounds = TimeRounds(&loop, rounds, most, replan);
    return KeepRoundsDone(&loop, rounds);
}

