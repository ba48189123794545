// The one comparison of two results: --compare (a run against a saved base) and merge (a
// saved result against the base result) reach the same ratio, interval and verdict on the
// same two files, on the same measure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comparison.h"
#include "fixed_run.h"
#include "merge.h"
#include "result_file.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BENCH_GOLDEN_DIR) / "inputs";

// Two runs of one K6-2 whose wall and processor times disagree: other work on the machine
// slowed x87a-detail's wall time only, while x87b-detail took more processor time at the
// same wall time.
TEST(SuiteComparison, CompareAndMergeReachTheSameVerdictOnTheSameFiles) {
    const std::string before = (kInputs / "k6-before.json").string();
    const std::string after = (kInputs / "k6-after.json").string();
    Baseline base, later;
    ASSERT_EQ(LoadResultFile(before, &base), "");
    ASSERT_EQ(LoadResultFile(after, &later), "");
    // --compare: the later file as this run's data, the earlier one as the base.
    const Comparison compare = CompareWithBaseline(ReportFromResult(later), base);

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
        EXPECT_EQ(p.processor_time, expected[i].processor_time);
        EXPECT_EQ(p.verdict, expected[i].verdict);
        int at = -1;
        for (size_t k = 0; k < merge.programs.size(); ++k) {
            if (merge.programs[k] == p.program) at = static_cast<int>(k);
        }
        ASSERT_GE(at, 0);
        const Cell& cell = merge.machines[1].cells[static_cast<size_t>(at)];
        EXPECT_EQ(cell.verdict, p.verdict);
        EXPECT_EQ(cell.compared.processor_time, p.processor_time);
        EXPECT_EQ(cell.compared.test.ratio, p.test.ratio);
        EXPECT_EQ(cell.compared.test.low, p.test.low);
        EXPECT_EQ(cell.compared.test.high, p.test.high);
        EXPECT_EQ(cell.compared.test.p, p.test.p);
        EXPECT_GT(p.test.low, 0);  // seven runs a side: the interval exists
    }
    // The verdicts differ, so neither names a shift common to every program.
    EXPECT_EQ(compare.common_shift, "");
    EXPECT_EQ(merge.machines[1].common_shift, "");
}

// Both name a shift common to every program the same way: the later file's samples all
// 5 % slower on the same processor.
TEST(SuiteComparison, CompareAndMergeNameTheSameCommonShift) {
    Baseline base;
    ASSERT_EQ(LoadResultFile((kInputs / "k6-before.json").string(), &base), "");
    Baseline later = base;
    for (BaseProgram& p : later.programs) {
        p.median *= 1.05;
        p.min *= 1.05;
        p.max *= 1.05;
        for (double& s : p.samples) s *= 1.05;
        for (double& s : p.processor_samples) s *= 1.05;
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

}  // namespace
