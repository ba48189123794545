// The run loop driven in-process through a fake sampler (fake_sampler.h): scripted render
// times on a fake clock, scripted core clock readings and a Ctrl-C at a chosen render, so
// that the plan, the schedule, the time limit and the Ctrl-C rule are checked against exact
// figures.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options.h"
#include "progress.h"
#include "fake_sampler.h"
#include "runner.h"

namespace {

// The fake sampler and observer of one script (fake_sampler.h): the run loop through them.
RunOutcome RunFake(Script* script, Report* report) {
    return RunPrograms(FakeSampler(script), FakeObserver(script), report);
}

// ---- Fixtures ----

// Options for `kernels` on `regions` ("x87a,x87b" and "whole"), otherwise the defaults.
Options Selected(const std::vector<int>& kernels, const std::vector<int>& regions) {
    Options o;
    for (int k = 0; k < kKernelCount; ++k) o.kernels[k] = false;
    for (int g = 0; g < kRegionCount; ++g) o.regions[g] = false;
    for (int k : kernels) o.kernels[k] = true;
    for (int g : regions) o.regions[g] = true;
    return o;
}

Report NewRun(const Options& options, bool emulated = false) {
    Report r;
    r.machine.has_tsc = true;
    r.machine.has_3dnow = true;
    r.machine.assembly = true;
    r.machine.probe = "CPUID";
    r.options = options;
    r.record = PlanRecord(options, emulated, 42);
    return r;
}

bool Said(const Script& script, const std::string& what) {
    for (const std::string& line : script.lines) {
        if (line.find(what) != std::string::npos) return true;
    }
    return false;
}

std::string AllLines(const Script& script) {
    std::string all;
    for (const std::string& line : script.lines) all += line;
    return all;
}

constexpr int kX87A = 0, kX87B = 1, k3DNowScalar = 2, k3DNowPacked = 3;
constexpr int kDetail = 0, kWhole = 1;

// ---- The plan of a run ----

TEST(SuiteRunner, RecordTakesTheOptionsOrTheEmulatedDefaults) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool emulated;
        int runs, warmup;
        uint32_t seed;
    } cases[] = {
        {"defaults", {}, false, kDefaultRuns, kDefaultWarmup, 42},
        {"defaults, emulated", {}, true, kEmulatedRuns, kEmulatedWarmup, 42},
        {"runs given, emulated", {"--runs", "3"}, true, 3, kEmulatedWarmup, 42},
        {"warm-up given, emulated", {"--warmup", "2"}, true, kEmulatedRuns, 2, 42},
        {"time limit, emulated: keeps its warm-up", {"--time-limit", "1h"}, true, kEmulatedRuns,
         kDefaultWarmup, 42},
        {"seed given", {"--seed", "7", "--runs", "9"}, false, 9, kDefaultWarmup, 7},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("bench-suite")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Options options;
        ASSERT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options), "") << c.what;
        const Options before = options;
        const RunRecord record = PlanRecord(options, c.emulated, 42);
        EXPECT_EQ(record.runs, c.runs) << c.what;
        EXPECT_EQ(record.warmup, c.warmup) << c.what;
        EXPECT_EQ(record.seed, c.seed) << c.what;
        EXPECT_EQ(record.emulated, c.emulated) << c.what;
        // The options stay what was asked.
        EXPECT_EQ(options.runs, before.runs) << c.what;
        EXPECT_EQ(options.warmup, before.warmup) << c.what;
    }
}

// ---- Whole runs ----

// Both orders: every program timed in every round, the warm-up untimed, each sample the
// scripted figure, and the schedule's order: shuffled within each round, or every run of
// one program before the next.
TEST(SuiteRunner, EveryRoundOfEveryProgramInEitherOrder) {
    for (const bool interleaved : {true, false}) {
        SCOPED_TRACE(interleaved ? "interleaved" : "sequential");
        Script script = NewScript();
        Options options = Selected({kX87A, kX87B}, {kDetail, kWhole});
        options.runs = 4;
        options.interleaved = interleaved;
        Report r = NewRun(options);
        ASSERT_EQ(RunFake(&script, &r), kRunComplete);

        EXPECT_EQ(r.record.rounds_planned, 4);
        EXPECT_EQ(r.record.rounds_done, 4);
        EXPECT_FALSE(r.record.interrupted);
        // One warm-up render each (not clocked), then four timed.
        EXPECT_EQ(script.renders, 4 * 5);
        EXPECT_EQ(script.timed_renders, 4 * 4);
        ASSERT_EQ(r.result.programs.size(), 4u);
        for (const ProgramResult& p : r.result.programs) {
            SCOPED_TRACE(FakeProgramName(p.kernel, p.region));
            const double seconds = script.seconds[p.kernel][p.region];
            EXPECT_EQ(p.samples[kWallTime], std::vector<double>(4, seconds));
            EXPECT_EQ(p.samples[kProcessorTime], std::vector<double>(4, 0.75 * seconds));
            EXPECT_EQ(MeasureSummary(p, kWallTime).median, seconds);
            EXPECT_EQ(p.iterations, 1000 * (p.kernel + 1) + p.region);
            EXPECT_DOUBLE_EQ(PerIteration(p, kWallTime), 1e9 * seconds / p.iterations);
            EXPECT_DOUBLE_EQ(PerIteration(p, kCounterTicks), 2e9 * seconds / p.iterations);
            // Cycles: the processor time at the clock read around the render.
            EXPECT_DOUBLE_EQ(PerIteration(p, kCoreCycles), 0.75 * seconds * 1e9 / p.iterations);
            EXPECT_EQ(p.picture_matches, 1);
        }
        // 25 empty-kernel sweeps at the least: 7 per round of 4 rounds.
        EXPECT_EQ(r.record.empty_sweep_runs, 28);
        EXPECT_EQ(r.empty_sweep[kWhole].median, script.empty_sweep_seconds);
        EXPECT_EQ(r.machine.core_clock.hz, 1e9);
        EXPECT_EQ(r.machine.core_clock.rounds, 4);

        // The order of the timed items: each round every item once (interleaved), or all
        // four runs of each item together (sequential).
        const std::vector<std::string>& programs = script.order;
        ASSERT_EQ(programs.size(), 16u);
        if (interleaved) {
            for (int round = 0; round < 4; ++round) {
                std::vector<std::string> these(programs.begin() + 4 * round, programs.begin() + 4 * round + 4);
                std::sort(these.begin(), these.end());
                EXPECT_EQ(these, (std::vector<std::string>{"x87a/detail", "x87a/whole", "x87b/detail",
                                                          "x87b/whole"}))
                    << "round " << round + 1;
            }
            EXPECT_TRUE(Said(script, "timed runs: 4 rounds, each in an order shuffled with seed 42"));
        } else {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(programs[i], programs[i / 4 * 4]) << i;
            EXPECT_TRUE(Said(script, "timed runs: 4 rounds, sequential"));
        }
        // A status line after every timed item but the last.
        EXPECT_GT(script.statuses, 0);
    }
}

// The seed decides the interleaved order: the same seed the same order, another seed
// another one.
TEST(SuiteRunner, TheSeedRepeatsTheOrder) {
    std::vector<std::string> orders[3];
    const uint32_t seeds[3] = {5, 5, 6};
    for (int i = 0; i < 3; ++i) {
        Script script = NewScript();
        Options options = Selected({kX87A, kX87B, k3DNowScalar, k3DNowPacked}, {kDetail, kWhole});
        options.seed = seeds[i];
        options.seed_given = true;
        Report r = NewRun(options);
        ASSERT_EQ(RunFake(&script, &r), kRunComplete);
        orders[i] = script.order;
    }
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_NE(orders[0], orders[2]);
}

// A kernel that cannot run here is listed with its reason and timed nowhere; its model still
// draws its picture when its partner is selected, for the pair's differences. A picture
// that differs from its reference is marked on its program alone.
TEST(SuiteRunner, UnavailableKernelsAndAPictureThatDiffers) {
    Script script = NewScript();
    script.built[k3DNowScalar] = false;
    script.wrong_kernel = kX87B;
    Options options = Selected({kX87A, kX87B, k3DNowScalar, k3DNowPacked}, {kWhole});
    options.runs = 2;
    Report r = NewRun(options);
    r.machine.has_3dnow = false;
    r.machine.probe = "CPUID 0x80000001 EDX bit 31";
    ASSERT_EQ(RunFake(&script, &r), kRunComplete);
    ASSERT_EQ(r.result.programs.size(), 4u);
    EXPECT_EQ(r.result.programs[2].reason, "3DNow! kernels not built into this program");
    EXPECT_EQ(r.result.programs[3].reason, "processor has no 3DNow! (CPUID 0x80000001 EDX bit 31 says no)");
    for (int k : {k3DNowScalar, k3DNowPacked}) {
        EXPECT_FALSE(r.result.programs[k].available);
        for (const std::vector<double>& samples : r.result.programs[k].samples) EXPECT_TRUE(samples.empty());
        EXPECT_EQ(r.pictures[k], Picture(kPictureBytes, 2));  // the model's
    }
    EXPECT_EQ(r.result.programs[kX87A].picture_matches, 1);
    EXPECT_EQ(r.result.programs[kX87B].picture_matches, 0);
    EXPECT_TRUE(Said(script, "bench-x87b-whole: run 1/2: 2.0000 s, picture differs from the reference"));
    EXPECT_EQ(script.timed_renders, 4);  // two programs, two rounds

    // Without the partner, the model is not drawn at all.
    script = NewScript();
    Options alone = Selected({kX87A, k3DNowScalar}, {kWhole});
    Report r2 = NewRun(alone);
    r2.machine.has_3dnow = false;
    ASSERT_EQ(RunFake(&script, &r2), kRunComplete);
    EXPECT_TRUE(r2.pictures[1].empty());
}

// An emulated processor: each picture drawn and checked once, no warm-up.
TEST(SuiteRunner, EmulatedRunDrawsEachPictureOnce) {
    Script script = NewScript();
    Report r = NewRun(Selected({kX87A, kX87B, k3DNowScalar, k3DNowPacked}, {kDetail, kWhole}), true);
    ASSERT_EQ(RunFake(&script, &r), kRunComplete);
    EXPECT_EQ(script.renders, 8);
    EXPECT_EQ(r.record.rounds_done, 1);
    EXPECT_EQ(r.record.warmup, 0);
    for (const ProgramResult& p : r.result.programs) EXPECT_EQ(p.samples[kWallTime].size(), 1u);
    EXPECT_FALSE(Said(script, "warm-up"));
    EXPECT_TRUE(Said(script, "timed runs: 1 round, "));
}

// ---- A time limit ----

// x87a and x87b on the whole set: 1 s and 2 s a render, a reference 0.5 s each: the
// references and the warm-up take 4 s, a round 3 s and its empty-kernel sweeps. The limit's rounds are those that fit after the references and
// the warm-up, at most 30; too few for a verdict is said before any timed render.
TEST(SuiteRunner, TimeLimitPlansTheRoundsThatFit) {
    const struct {
        double limit;
        int runs;                  // --runs; 0: not given
        RunOutcome outcome;
        int rounds;                // the rounds done
    } cases[] = {
        {65.6, 0, kRunComplete, 20},                // 4 s of references and warm-up, then 20
        {65.6, 8, kRunComplete, 8},                 // --runs caps them
        {1000, 0, kRunComplete, kMaxBudgetRounds},  // at most 30
        {17.5, 0, kRunTooShort, 0},                 // four rounds: no verdict
        {2, 0, kRunTooShort, 0},                    // too short while drawing the references
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Script script = NewScript();
        Options options = Selected({kX87A, kX87B}, {kWhole});
        options.time_limit = c.limit;
        if (c.runs > 0) {
            options.runs = c.runs;
            options.runs_given = true;
        }
        Report r = NewRun(options);
        EXPECT_EQ(RunFake(&script, &r), c.outcome);
        if (c.outcome == kRunTooShort) {
            EXPECT_TRUE(Said(script, "too short")) << AllLines(script);
            EXPECT_EQ(script.timed_renders, 0);
            continue;
        }
        EXPECT_EQ(r.record.rounds_done, c.rounds) << AllLines(script);
        EXPECT_EQ(r.result.programs[0].samples[kWallTime].size(), static_cast<size_t>(c.rounds));
        EXPECT_LE(script.now, c.limit);
    }
}

// Renders that turn three times slower after the fourth round: the plan made again after
// every round stops when the next round would end beyond the limit.
TEST(SuiteRunner, TimeLimitPlansAgainWhenTheRendersSlowDown) {
    Script script = NewScript();
    Options options = Selected({kX87A, kX87B}, {kWhole});
    options.time_limit = 65.6;
    Report r = NewRun(options);
    script.slower_after = 4 + 4 * 3.002;
    script.slow_factor = 3;
    ASSERT_EQ(RunFake(&script, &r), kRunComplete);
    EXPECT_TRUE(Said(script, "time limit: stopping after round")) << AllLines(script);
    EXPECT_LT(r.record.rounds_done, 20);
    EXPECT_GE(r.record.rounds_done, kMinVerdictRuns);
    EXPECT_EQ(r.record.rounds_planned, r.record.rounds_done);
    EXPECT_FALSE(r.record.interrupted);
    EXPECT_LE(script.now, options.time_limit);
}

// ---- Ctrl-C ----

// A Ctrl-C during each render of a run of three rounds, in both orders: the run keeps the
// rounds every program finished, says so, and is whole when the Ctrl-C came in the last
// render; before the first round is done nothing is kept.
TEST(SuiteRunner, CtrlCInEveryRenderKeepsTheRoundsDone) {
    for (const bool interleaved : {true, false}) {
        const int programs = 2, rounds = 3;
        for (int at = 1; at <= programs * (rounds + 1); ++at) {  // warm-up renders first
            SCOPED_TRACE(std::string(interleaved ? "interleaved" : "sequential") + ", render " +
                         std::to_string(at));
            Script script = NewScript();
            script.interrupt_at_render = at;
            Options options = Selected({kX87A, kX87B}, {kWhole});
            options.runs = rounds;
            options.interleaved = interleaved;
            Report r = NewRun(options);
            const RunOutcome outcome = RunFake(&script, &r);
            EXPECT_EQ(script.renders, at);  // nothing rendered after the Ctrl-C
            if (at <= programs) {
                EXPECT_EQ(outcome, kRunNothingKept);
                EXPECT_TRUE(Said(script, "interrupted in the warm-up: no round was done")) << AllLines(script);
                continue;
            }
            const int timed = at - programs;
            // The rounds every program finished: a round is done once every program has
            // rendered in it, whether or not its empty-kernel sweeps came yet.
            std::vector<int> done(programs, 0);
            for (const std::string& o : script.order) ++done[o == "x87a/whole" ? 0 : 1];
            ASSERT_EQ(done[0] + done[1], timed);
            const int every_program = std::min(done[0], done[1]);
            if (every_program == 0) {
                EXPECT_EQ(outcome, kRunNothingKept);
                EXPECT_EQ(r.record.rounds_done, 0);
                EXPECT_TRUE(Said(script, "interrupted in the first round: no round was done")) << AllLines(script);
                continue;
            }
            ASSERT_EQ(outcome, kRunComplete);
            const int kept = r.record.rounds_done;
            EXPECT_EQ(kept, every_program);
            for (const ProgramResult& p : r.result.programs) EXPECT_EQ(p.samples[kWallTime].size(), static_cast<size_t>(kept));
            // 25 sweeps over 3 rounds: 9 in each, less those of a round the Ctrl-C came before.
            // In the sequential order they all come after the programs' runs.
            const int sweeps = r.record.empty_sweep_runs;
            if (interleaved) {
                EXPECT_TRUE(sweeps == kept * 9 || sweeps == (kept - 1) * 9) << sweeps;
            } else {
                EXPECT_TRUE(sweeps == 0 || sweeps == kept * 9) << sweeps;
            }
            EXPECT_EQ(r.region_measured[kWhole], sweeps > 0);
            EXPECT_EQ(r.empty_sweep[kWhole].median, sweeps > 0 ? script.empty_sweep_seconds : 0);
            if (kept == rounds) {
                EXPECT_FALSE(r.record.interrupted);
                EXPECT_TRUE(Said(script, "Ctrl-C came during the last render, which completed the run"));
            } else {
                EXPECT_TRUE(r.record.interrupted);
                EXPECT_EQ(r.record.rounds_planned, rounds);
                EXPECT_TRUE(Said(script, "bench-suite: interrupted in round " + std::to_string(kept + 1) + " of 3"))
                    << AllLines(script);
            }
        }
    }
}

// ---- After the run ----

TEST(SuiteRunner, SpeedAgainstTheFastestAndTheShareOutsideTheKernel) {
    Script script = NewScript();
    Options options = Selected({kX87A, kX87B}, {kDetail, kWhole});
    options.runs = 3;
    Report r = NewRun(options);
    ASSERT_EQ(RunFake(&script, &r), kRunComplete);
    for (const ProgramResult& p : r.result.programs) {
        SCOPED_TRACE(FakeProgramName(p.kernel, p.region));
        // The fake clock gives every render core cycles: they decide the speed.
        EXPECT_EQ(RegionMeasure(r, p.region).measure, kCoreCycles);
        EXPECT_DOUBLE_EQ(SpeedAgainstFastest(r, p), p.kernel == kX87A ? 1.0 : 0.5);
        EXPECT_DOUBLE_EQ(OutsideShare(r, p), 0.001 / script.seconds[p.kernel][p.region]);
    }
}

}  // namespace
