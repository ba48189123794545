// Two results compared: each program beside the base's by name, per iteration; and the one
// comparison that --compare (a run against a saved base) and merge (a saved result against
// the base result) share, which reaches the same ratio, interval and verdict on the same
// two files, on the same measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comparison.h"
#include "fixed_run.h"
#include "merge.h"
#include "merge_views.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "run_document.h"
#include "run_outputs.h"
#include "system.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BENCH_GOLDEN_DIR) / "inputs";

// A merge of `runs`, each written into `folder` as a run writes its result file.
MergeOptions WrittenAsRuns(const fs::path& folder, const std::vector<const Report*>& runs) {
    MergeOptions options;
    for (const Report* r : runs) {
        options.files.push_back((folder / (std::to_string(options.files.size()) + ".json")).string());
        std::ofstream(options.files.back(), std::ios::binary) << FormatJson(*r);
    }
    return options;
}

// Five runs with this minimum, median and maximum.
std::vector<double> FiveRuns(double min, double median, double max) {
    return {max, min, median, (median + max) / 2, (min + median) / 2};
}

// A timed program: five runs of wall time, and where `ticks` is given, the counter's ticks
// at a constant rate that gives that many per iteration at the median.
ProgramResult Timed(const std::string& program, int64_t iterations, double min, double median, double max,
                    double ticks = 0) {
    ProgramResult p;
    p.program = program;
    ProgramParts(program, &p.kernel, &p.region);
    p.available = true;
    p.iterations = iterations;
    p.samples[kWallTime] = FiveRuns(min, median, max);
    if (ticks > 0) {
        for (double s : p.samples[kWallTime])
            p.samples[kCounterTicks].push_back(s * ticks * static_cast<double>(iterations) / median);
    }
    return p;
}

// Each program is set beside the base's by name; the runs are compared in ns per iteration,
// so that a base with another iteration count is still compared fairly.
TEST(SuiteCompare, ProgramsAreMatchedByNameAndComparedPerIteration) {
    Result run;
    run.processor = "AMD Athlon(tm) XP 2000+";
    run.programs = {
        Timed("bench-x87a-whole", 100000000, 0.40, 0.41, 0.42, 20.0),
        Timed("bench-x87b-whole", 100000000, 0.40, 0.41, 0.42),  // no counter
        Timed("bench-x87a-detail", 300000000, 1.20, 1.25, 1.30, 20.0),
    };
    ProgramResult unavailable;
    unavailable.program = "bench-3dnow-scalar-whole";
    run.programs.push_back(unavailable);  // not timed: never compared

    Result base;
    base.file = "base.json";
    base.processor = "AMD-K6(tm) 3D processor";
    // x87a-whole: twice the iterations at 0.80-0.84 s is the same 4.0-4.2 ns: within noise.
    // x87b-whole: 5 ns and more: this run is faster. x87a-detail: 3 ns: slower.
    base.programs = {Timed("bench-x87a-whole", 200000000, 0.80, 0.82, 0.84, 40.0),
                     Timed("bench-x87b-whole", 100000000, 0.50, 0.55, 0.60, 30.0),
                     Timed("bench-x87a-detail", 300000000, 0.89, 0.90, 0.91),
                     Timed("bench-x87b-detail", 300000000, 1.0, 1.0, 1.0)};
    base.programs[3].samples[kWallTime].clear();  // an early file: its summary alone
    base.programs[3].stated_wall = {1.0, 1.0, 1.0};
    const Comparison c = CompareResults(base, run);
    EXPECT_TRUE(c.given);
    EXPECT_FALSE(c.same_processor);
    EXPECT_EQ(c.base.processor, "AMD-K6(tm) 3D processor");
    ASSERT_EQ(c.programs.size(), 3u);
    const struct {
        const char* program;
        double base_ns, ns, base_ticks, ticks;
        const char* verdict;
    } expected[] = {
        {"bench-x87a-whole", 4.1, 4.1, 40.0, 20.0, "within noise"},
        {"bench-x87b-whole", 5.5, 4.1, 30.0, 0, "faster"},
        {"bench-x87a-detail", 3.0, 1.25 / 0.3, 0, 20.0, "slower"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const ComparedProgram& p = c.programs[i];
        const ProgramResult& b = c.base.programs[p.base_index];
        const ProgramResult& r = run.programs[p.run_index];
        EXPECT_EQ(p.program, expected[i].program);
        EXPECT_EQ(b.program, p.program);
        EXPECT_EQ(r.program, p.program);
        EXPECT_NEAR(PerIteration(b, kWallTime), expected[i].base_ns, 1e-9) << p.program;
        EXPECT_NEAR(PerIteration(r, kWallTime), expected[i].ns, 1e-9) << p.program;
        EXPECT_NEAR(PerIteration(b, kCounterTicks), expected[i].base_ticks, 1e-9) << p.program;
        EXPECT_NEAR(PerIteration(r, kCounterTicks), expected[i].ticks, 1e-9) << p.program;
        EXPECT_EQ(p.deciding.measure, kWallTime) << p.program;
        EXPECT_EQ(p.test.verdict, std::string(expected[i].verdict)) << p.program;
    }
    EXPECT_EQ(c.only_in_base, std::vector<std::string>{"bench-x87b-detail"});
    EXPECT_TRUE(c.only_in_run.empty());

    // Five runs apart on both sides: p = 2 / 252, and the interval of the ratio runs from
    // the smallest to the largest ratio of a run to a base run.
    EXPECT_NEAR(c.programs[1].test.p, 2.0 / 252, 1e-12);
    EXPECT_NEAR(c.programs[1].test.low, 4.0 / 6.0, 1e-9);
    EXPECT_NEAR(c.programs[1].test.high, 4.2 / 5.0, 1e-9);
    EXPECT_EQ(ComparedNote(c.programs[1]).find("bench-x87b-whole is faster than the base, on wall time: 1.341 "
                                      "times as fast (ratio 0.745, 99 % interval 0.667-0.840"),
              0u) << ComparedNote(c.programs[1]);

    // Processor time decides where both sides have it: x87b-whole's wall time is far below
    // the base's, its processor time the same.
    Result timed = run;
    timed.programs[1].samples[kProcessorTime] = FiveRuns(0.50, 0.55, 0.60);
    Result with_processor = base;
    with_processor.programs[1].samples[kProcessorTime] = FiveRuns(0.50, 0.55, 0.60);
    const Comparison t = CompareResults(with_processor, timed);
    EXPECT_EQ(t.programs[1].deciding.measure, kProcessorTime);
    EXPECT_EQ(t.programs[1].test.verdict, std::string("within noise"));
    EXPECT_EQ(t.programs[0].deciding.measure, kWallTime);
    EXPECT_EQ(t.programs[0].test.verdict, std::string("within noise"));
    EXPECT_EQ(t.programs[2].test.verdict, std::string("slower"));

    EXPECT_TRUE(c.common_shift.empty());  // another processor, and verdicts that differ

    // Every program slower by the same 3 % on the same processor: the machine, most likely.
    Result slower;
    slower.processor = "AMD-K6(tm) 3D processor";
    slower.programs = {Timed("bench-x87a-whole", 100000000, 0.410, 0.411, 0.412),
                       Timed("bench-x87b-whole", 100000000, 0.510, 0.511, 0.512)};
    Result same = slower;
    for (ProgramResult& p : same.programs) {
        for (double& v : p.samples[kWallTime]) v /= 1.03;
    }
    const Comparison shifted = CompareResults(same, slower);
    EXPECT_EQ(shifted.programs[0].test.verdict, std::string("slower"));
    EXPECT_EQ(shifted.programs[1].test.verdict, std::string("slower"));
    EXPECT_EQ(shifted.common_shift.find("every program is slower by about the same factor (ratios "
                                        "1.030 to 1.030)"),
              0u)
        << shifted.common_shift;
    same.programs[1].samples[kWallTime] = FiveRuns(0.510, 0.511, 0.512);  // x87b unchanged: no warning
    EXPECT_TRUE(CompareResults(same, slower).common_shift.empty());

    // A base written before the runs were kept has only their summary: no test, and the
    // ratio of the medians it holds, in the note as in the figures.
    Result old = base;
    for (ProgramResult& p : old.programs) {
        if (p.samples[kWallTime].empty()) continue;
        p.stated_wall = Summarize(p.samples[kWallTime]);
        for (std::vector<double>& samples : p.samples) samples.clear();
    }
    const Comparison o = CompareResults(old, run);
    ASSERT_EQ(o.programs.size(), 3u);
    for (const ComparedProgram& p : o.programs) {
        const double ratio = PerIteration(run.programs[p.run_index], kWallTime) /
                             PerIteration(old.programs[p.base_index], kWallTime);
        EXPECT_EQ(p.test.verdict, std::string("no test")) << p.program;
        EXPECT_EQ(ComparedDecided(p), "no test (the saved result has no runs' samples)");
        EXPECT_NE(ComparedNote(p).find(": no test (the saved result has no runs' samples); ratio " +
                              Format("%.3f", ratio) + " on wall time"),
                  std::string::npos) << ComparedNote(p);
        EXPECT_NEAR(p.test.ratio, ratio, 1e-12);
    }
    EXPECT_NEAR(o.programs[1].test.ratio, 4.1 / 5.5, 1e-9);

    // The other way round: a program of this run that the base lacks.
    base.programs.erase(base.programs.begin());
    base.processor = run.processor;
    const Comparison d = CompareResults(base, run);
    EXPECT_TRUE(d.same_processor);
    EXPECT_EQ(d.only_in_run, std::vector<std::string>{"bench-x87a-whole"});
    EXPECT_EQ(d.programs.size(), 2u);
}

// Two runs of one K6-2 whose wall and processor times disagree: other work on the machine
// slowed x87a-detail's wall time only, while x87b-detail took more processor time at the
// same wall time.
TEST(SuiteComparison, CompareAndMergeReachTheSameVerdictOnTheSameFiles) {
    const std::string before = (kInputs / "k6-before.json").string();
    const std::string after = (kInputs / "k6-after.json").string();
    Result base, later;
    ASSERT_EQ(LoadResultFile(before, &base), "");
    ASSERT_EQ(LoadResultFile(after, &later), "");
    // --compare: the later file as this run's data, the earlier one as the base.
    const Comparison compare = CompareWithSavedResult(ReportFromResult(later), base);

    MergeOptions options;
    options.files = {before, after};
    Merge merge;
    ASSERT_EQ(BuildMerge(options, &merge), "");
    ASSERT_EQ(merge.base, 0u);
    ASSERT_EQ(merge.machines.size(), 2u);

    const struct {
        const char* program;
        bool processor_time;
        const char* verdict;
    } expected[] = {
        {"bench-x87a-detail", true, "within noise"},  // wall time 6 % slower: not the code
        {"bench-x87a-whole", true, "faster"},
        {"bench-x87b-detail", true, "slower"},        // wall time alike, processor time 5 % more
        {"bench-x87b-whole", false, "slower"},        // no processor time in the later file
    };
    ASSERT_EQ(compare.programs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const ComparedProgram& p = compare.programs[i];
        SCOPED_TRACE(p.program);
        EXPECT_EQ(p.program, expected[i].program);
        EXPECT_EQ(p.deciding.measure == kProcessorTime, expected[i].processor_time);
        EXPECT_EQ(p.test.verdict, std::string(expected[i].verdict));
        int at = -1;
        for (size_t k = 0; k < merge.programs.size(); ++k) {
            if (merge.programs[k] == p.program) at = static_cast<int>(k);
        }
        ASSERT_GE(at, 0);
        const MergeCell& cell = merge.machines[1].cells[static_cast<size_t>(at)];
        ASSERT_TRUE(cell.compared);
        EXPECT_STREQ(cell.comparison.test.verdict, p.test.verdict);
        EXPECT_EQ(cell.comparison.deciding.measure, p.deciding.measure);
        EXPECT_EQ(cell.comparison.test.ratio, p.test.ratio);
        EXPECT_EQ(cell.comparison.test.low, p.test.low);
        EXPECT_EQ(cell.comparison.test.high, p.test.high);
        EXPECT_EQ(cell.comparison.test.p, p.test.p);
        EXPECT_GT(p.test.low, 0);  // seven runs a side: the interval exists
    }
    // The verdicts differ, so neither names a shift common to every program.
    EXPECT_EQ(compare.common_shift, "");
    EXPECT_EQ(merge.machines[1].common_shift, "");
}

// Both name a shift common to every program the same way: the later file's samples all
// 5 % slower on the same processor.
TEST(SuiteComparison, CompareAndMergeNameTheSameCommonShift) {
    Result base;
    ASSERT_EQ(LoadResultFile((kInputs / "k6-before.json").string(), &base), "");
    Result later = base;
    for (ProgramResult& p : later.programs) {
        for (std::vector<double>& samples : p.samples) {
            for (double& s : samples) s *= 1.05;
        }
    }
    const Comparison compare = CompareResults(base, later);
    ASSERT_NE(compare.common_shift, "");
    EXPECT_NE(compare.common_shift.find("every program is slower"), std::string::npos);

    std::vector<ComparedProgram> programs;
    for (size_t i = 0; i < base.programs.size(); ++i)
        programs.push_back(CompareProgram(base.programs[i], later.programs[i]));
    EXPECT_EQ(CommonShift(programs, true), compare.common_shift);
    EXPECT_EQ(CommonShift(programs, false), "");  // another processor: no such note
}

// Merge sets apart, per program, the results whose iteration count fewer comparable results
// agree on; on a tie the base's count wins. One program's count changed in copies of one
// saved result, each under its own label.
TEST(SuiteMerge, IterationCountsMostResultsAgreeOnAndTheBaseOnATie) {
    const std::string saved = ReadFile(kInputs / "k6-before.json");
    const std::string count_text = "\"iterations\": 335624633,";
    ASSERT_NE(saved.find(count_text), std::string::npos);
    const int64_t a = 335624633, b = 335624634;
    const struct {
        std::vector<int64_t> counts;  // of bench-x87a-detail, one per file
        const char* base;             // --base, "" for the first
        std::vector<bool> apart;
    } cases[] = {
        {{a, b}, "", {false, true}},
        {{a, b}, "m2", {true, false}},
        {{b, a, a, b}, "", {false, true, true, false}},
        {{a, a, b, b}, "m3", {true, true, false, false}},
        {{a, b, b}, "", {true, false, false}},  // the majority over the base
        {{b, b, a}, "m3", {false, false, true}},
    };
    const fs::path folder = MakeTempFolder();
    for (const auto& c : cases) {
        MergeOptions options;
        options.base = c.base;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            std::string text = saved;
            text.replace(text.find(count_text), count_text.size(),
                         "\"iterations\": " + std::to_string(c.counts[i]) + ",");
            text.replace(text.find("\"k6-2 before\""), 13, "\"m" + std::to_string(i + 1) + "\"");
            const fs::path file = folder / ("m" + std::to_string(i + 1) + ".json");
            std::ofstream(file, std::ios::binary) << text;
            options.files.push_back(file.string());
        }
        Merge merge;
        ASSERT_EQ(BuildMerge(options, &merge), "");
        const int program = ProgramIndex(merge, "bench-x87a-detail");
        ASSERT_GE(program, 0);
        ASSERT_EQ(merge.machines.size(), c.counts.size());
        for (size_t i = 0; i < c.counts.size(); ++i) {
            const MergeCell& cell = merge.machines[i].cells[static_cast<size_t>(program)];
            SCOPED_TRACE(std::string("base '") + c.base + "', file " + std::to_string(i + 1));
            EXPECT_EQ(!cell.apart.empty(), c.apart[i]) << cell.apart;
            if (c.apart[i]) {
                const int64_t agreed = c.counts[i] == a ? b : a;
                EXPECT_EQ(cell.apart, std::to_string(c.counts[i]) +
                                          " iterations where the others have " +
                                          std::to_string(agreed) + ": another picture");
                EXPECT_FALSE(cell.compared);
            }
            // The other programs keep their common count.
            const int other = ProgramIndex(merge, "bench-x87a-whole");
            EXPECT_EQ(merge.machines[i].cells[static_cast<size_t>(other)].apart, "");
        }
    }
    fs::remove_all(folder);
}

// Between runs the test uses core cycles where both sides measured them, at its own
// threshold, and falls back to processor time, then wall time, where a side has none.
// Here the later run takes 1.5 % fewer cycles per iteration, at 3 % more processor time
// and 5 % more wall time (its clock ran faster): only the measure decides the verdict.
TEST(SuiteComparison, CyclesWhereBothSidesHaveThemElseTime) {
    auto program = [](double scale) {
        ProgramResult p;
        p.program = "bench-x87a-whole";
        p.available = true;
        p.iterations = 100000000;
        p.samples[kWallTime] = FiveRuns(1.0 * scale, 1.001 * scale, 1.002 * scale);
        return p;
    };
    ProgramResult base = program(1.0);
    base.samples[kProcessorTime] = FiveRuns(0.95, 0.951, 0.952);
    base.samples[kCoreCycles] = FiveRuns(400e6, 400.4e6, 400.8e6);
    ProgramResult run = program(1.05);
    run.samples[kProcessorTime] = FiveRuns(0.9785, 0.9795, 0.9805);
    run.samples[kCoreCycles] = FiveRuns(394e6, 394.4e6, 394.8e6);

    const struct {
        const char* what;
        bool base_cycles, run_cycles, base_processor, run_processor;
        Measure measure;
        const char* verdict;
        double threshold;
    } cases[] = {
        {"both have cycles", true, true, true, true, kCoreCycles, "faster", kBetweenRunsCyclesThreshold},
        {"the base has none (an older file)", false, true, true, true, kProcessorTime, "slower",
         kBetweenRunsThreshold},
        {"this run has none", true, false, true, true, kProcessorTime, "slower", kBetweenRunsThreshold},
        {"cycles but no processor time", true, true, false, false, kCoreCycles, "faster",
         kBetweenRunsCyclesThreshold},
        {"neither cycles nor processor time on one side", false, true, false, true, kWallTime, "slower",
         kBetweenRunsThreshold},
    };
    for (const auto& c : cases) {
        ProgramResult b = base, r = run;
        if (!c.base_cycles) b.samples[kCoreCycles].clear();
        if (!c.run_cycles) r.samples[kCoreCycles].clear();
        if (!c.base_processor) b.samples[kProcessorTime].clear();
        if (!c.run_processor) r.samples[kProcessorTime].clear();
        const ComparedProgram p = CompareProgram(b, r);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p.deciding.measure, c.measure);
        EXPECT_EQ(p.test.verdict, std::string(c.verdict)) << ComparedNote(p);
        EXPECT_EQ(p.test.threshold, c.threshold);
        // The ratio and the note are on the measure that decided.
        EXPECT_NEAR(p.test.ratio, PerIteration(r, c.measure) / PerIteration(b, c.measure), 1e-12);
        EXPECT_NE(ComparedNote(p).find(std::string("on ") + MeasureName(c.measure)), std::string::npos) << ComparedNote(p);
    }
    // On cycles the ratio is that of the cycles per iteration: 394.4 / 400.4.
    const ComparedProgram p = CompareProgram(base, run);
    EXPECT_NEAR(p.test.ratio, 394.4 / 400.4, 1e-12);
    EXPECT_STREQ(MeasureName(p.deciding.measure), "core cycles");
}

}  // namespace

namespace {

// The same K6-2 at 450 and at 300 MHz: x87a-detail takes 1.2 % fewer cycles per iteration
// at 300 MHz and 48 % more ns. The note below the verdicts of --compare and of merge names
// the measure and threshold that decided each one, for cycles on both sides, on one only,
// on neither, and on one program but not the other.
TEST(SuiteComparison, NoteNamesTheMeasureAndThresholdThatDecided) {
    Result fast, slow;
    ASSERT_EQ(LoadResultFile((kInputs / "k6-after.json").string(), &fast), "");
    ASSERT_EQ(LoadResultFile((kInputs / "k6-300mhz.json").string(), &slow), "");
    const struct {
        const char* what;
        std::vector<std::string> programs;  // of the comparison
        bool base_cycles, run_cycles;       // of its first program; the second keeps the base's
        std::vector<std::string> verdicts;
        std::vector<std::string> notes;     // what --compare says of the measure
        const char* merged;                 // what merge says of M2
    } cases[] = {
        {"cycles on both sides", {"bench-x87a-detail"}, true, true, {"faster"},
         {"measure and threshold of every verdict: core cycles, 0.5 %"}, "M2: core cycles, 0.5 %."},
        {"cycles in the base only", {"bench-x87a-detail"}, true, false, {"slower"},
         {"measure and threshold of every verdict: processor time, 2 % (core cycles on one side only)"},
         "M2: processor time, 2 % (core cycles on one side only)."},
        {"cycles in neither", {"bench-x87a-detail"}, false, false, {"slower"},
         {"measure and threshold of every verdict: processor time, 2 % (no core cycles)"},
         "M2: processor time, 2 % (no core cycles)."},
        {"cycles on both sides of one program only", {"bench-x87a-detail", "bench-x87b-whole"}, false, true,
         {"slower", "within noise"},
         {"measure and threshold of each verdict:",
          "  bench-x87a-detail: processor time, 2 % (core cycles on one side only);",
          "  bench-x87b-whole: core cycles, 0.5 %."},
         "M2: x87a-detail: processor time, 2 % (core cycles on one side only); x87b-whole: core cycles, 0.5 %."},
    };
    const std::filesystem::path folder = MakeTempFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Result base = fast, run = slow;
        for (Result* r : {&base, &run}) {
            std::vector<ProgramResult> kept;
            for (const std::string& name : c.programs) {
                for (const ProgramResult& p : r->programs) {
                    if (p.program == name) kept.push_back(p);
                }
            }
            r->programs = kept;
        }
        if (!c.base_cycles) base.programs[0].samples[kCoreCycles].clear();
        if (!c.run_cycles) run.programs[0].samples[kCoreCycles].clear();

        const Comparison compare = CompareResults(base, run);
        ASSERT_EQ(compare.programs.size(), c.verdicts.size());
        for (size_t i = 0; i < c.verdicts.size(); ++i) EXPECT_EQ(compare.programs[i].test.verdict, c.verdicts[i]);
        const std::vector<std::string> notes = ComparisonNotes(compare);
        const auto first = std::find(notes.begin(), notes.end(), c.notes[0]);
        ASSERT_NE(first, notes.end()) << notes.size() << " lines";
        EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(c.notes.size())), c.notes);

        // merge of the same two results, written as a run writes them.
        Report base_run = ReportFromResult(base), later_run = ReportFromResult(run);
        base_run.machine.assembly = later_run.machine.assembly = true;  // comparable results
        const MergeOptions options = WrittenAsRuns(folder, {&base_run, &later_run});
        Merge merge;
        ASSERT_EQ(BuildMerge(options, &merge), "");
        for (const std::string& output : {FormatMergeTable(merge), FormatMergeOutput("--markdown", merge),
                                          FormatMergeOutput("--html", merge)}) {
            std::string flat;  // the console wraps its notes
            for (char ch : output) {
                if (ch == '\n') ch = ' ';
                if (!(ch == ' ' && !flat.empty() && flat.back() == ' ')) flat += ch;
            }
            EXPECT_NE(flat.find(std::string("Measure and threshold of the verdicts: ") + c.merged),
                      std::string::npos) << output;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A saved result whose wall and processor times are 1.3 times longer while its core cycles
// are the same (a slower clock, or a busier machine): core cycles decide, so every figure
// beside a verdict is their ratio, 1.000 within noise, and never the 1.300 of the times.
Result ScaledTimes(const Result& result, double factor) {
    Result scaled = result;
    for (ProgramResult& p : scaled.programs) {
        for (Measure m : {kWallTime, kProcessorTime, kCounterTicks}) {
            for (double& s : p.samples[m]) s *= factor;
        }
    }
    return scaled;
}

TEST(SuiteComparison, ScaledTimesWithTheSameCyclesCompareOnCycles) {
    Result base;
    ASSERT_EQ(LoadResultFile((kInputs / "k6-after.json").string(), &base), "");
    base.file = "k6-after.json";
    Report run = ReportFromResult(ScaledTimes(base, 1.3));
    run.machine.processor = base.processor;
    RecordIdentity(&run);
    CompareKernels(&run);
    run.options.compare = base.file;
    run.comparison = CompareWithSavedResult(run, base);
    ASSERT_EQ(run.comparison.programs.size(), 4u);
    for (const ComparedProgram& p : run.comparison.programs) {
        SCOPED_TRACE(p.program);
        EXPECT_EQ(p.deciding.measure, kCoreCycles);
        EXPECT_NEAR(p.test.ratio, 1.0, 1e-9);
        EXPECT_EQ(p.test.verdict, std::string("within noise"));
    }
    // The console and Markdown rows: the measure, its ratio, the verdict; no 1.300 anywhere
    // in a comparison, and the speed column on core cycles too.
    for (const std::string& text : {FormatTable(run), FormatMarkdown(run), FormatHtml(run, {}, "")}) {
        for (const ComparedProgram& p : run.comparison.programs) {
            const size_t row = text.find(p.program, text.find("compared with"));
            ASSERT_NE(row, std::string::npos);
            const std::string line = text.substr(row, text.find('\n', row) - row);
            EXPECT_NE(line.find("cycles"), std::string::npos) << line;
            EXPECT_NE(line.find("1.000"), std::string::npos) << line;
            EXPECT_NE(line.find("within noise"), std::string::npos) << line;
            EXPECT_EQ(line.find("1.300"), std::string::npos) << line;
        }
    }
    for (const ComparedProgram& p : run.comparison.programs)
        EXPECT_EQ(ComparedNote(p).find(p.program + " and the base are within noise: ratio 1.000 on core cycles"), 0u)
            << ComparedNote(p);
    EXPECT_NE(LegendLines(run)[0].find("/ this, on core cycles"), std::string::npos);
    const std::string json = FormatJson(run);
    const std::string compared = json.substr(json.find("\"comparison\""));
    EXPECT_EQ(compared.find("\"measure\": \"wall time\""), std::string::npos);
    EXPECT_EQ(compared.find("\"verdict\": \"faster\""), std::string::npos);
    EXPECT_NE(compared.find("\"measure\": \"core cycles\", \"ratio_of_medians\": 1,"), std::string::npos);

    // merge of the two, written as runs write them: every output's ratio against the base
    // and every speed-up on core cycles.
    const fs::path folder = MakeTempFolder();
    Report base_run = ReportFromResult(base);
    base_run.machine.assembly = run.machine.assembly = true;  // comparable results
    run.options.label = "busier";  // no comma: the lines below are split at every one
    const MergeOptions options = WrittenAsRuns(folder, {&base_run, &run});
    Merge merge;
    ASSERT_EQ(BuildMerge(options, &merge), "");
    const std::string console = FormatMergeTable(merge), markdown = FormatMergeOutput("--markdown", merge),
                      html = FormatMergeOutput("--html", merge);
    for (const std::string& text : {console, markdown, html}) {
        const std::string flat = Unwrapped(text);  // the console wraps its headings
        EXPECT_NE(flat.find("speed-ups on each machine, on core cycles"), std::string::npos) << text;
        const size_t against = flat.find("against the base M1: core cycles per iteration");
        ASSERT_NE(against, std::string::npos) << text;
        // The ratio table: each program's ratio 1.000 and its verdict, never the times' 1.300.
        const std::string ratios = flat.substr(against, flat.find("ratio: the machine's median", against) - against);
        for (const char* program : {"x87a-detail", "x87a-whole", "x87b-detail", "x87b-whole"})
            EXPECT_NE(ratios.find(program), std::string::npos) << ratios;
        size_t ones = 0, noises = 0;
        for (size_t at = ratios.find("1.000"); at != std::string::npos; at = ratios.find("1.000", at + 1)) ++ones;
        for (size_t at = ratios.find("noise"); at != std::string::npos; at = ratios.find("noise", at + 1)) ++noises;
        EXPECT_EQ(ones, 4u) << ratios;
        EXPECT_EQ(noises, 4u) << ratios;
        EXPECT_EQ(ratios.find("1.300"), std::string::npos) << ratios;
    }
    // The CSV: the busier machine's lines compared on core cycles, ratio 1, within noise.
    const std::string csv = FormatMergeOutput("--csv", merge);
    std::vector<std::vector<std::string>> rows;
    for (size_t at = 0; at < csv.size();) {
        const size_t end = csv.find("\r\n", at);
        rows.emplace_back();
        std::stringstream line(csv.substr(at, end - at));
        for (std::string field; std::getline(line, field, ',');) rows.back().push_back(field);
        at = end + 2;
    }
    const std::vector<std::string>& header = rows.front();
    auto column = [&header](const char* name) {
        return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    size_t compared_lines = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r][column("base")] == "yes") continue;
        ++compared_lines;
        EXPECT_EQ(rows[r][column("ratio_to_base")], "1");
        EXPECT_EQ(rows[r][column("ratio_measure")], "core cycles");
        EXPECT_EQ(rows[r][column("verdict")], "within noise");
    }
    EXPECT_EQ(compared_lines, 4u);
    fs::remove_all(folder);
}

}  // namespace
