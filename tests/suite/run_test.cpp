// The runner's schedule of the timed runs, called without timing anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "run.h"

namespace {

// Every round times every item once; the same seed gives the same order, another seed
// another; the sequential order keeps each item's runs together.
TEST(SuiteStats, RoundsShuffledBySeed) {
    const std::vector<int> a = RunSchedule(6, 8, 12345, true);
    ASSERT_EQ(a.size(), 48u);
    for (int round = 0; round < 8; ++round) {
        std::vector<int> items(a.begin() + 6 * round, a.begin() + 6 * round + 6);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3, 4, 5})) << round;
    }
    EXPECT_EQ(RunSchedule(6, 8, 12345, true), a);
    EXPECT_NE(RunSchedule(6, 8, 12346, true), a);
    // The rounds differ from one another: the order is drawn anew each round.
    EXPECT_NE(std::vector<int>(a.begin(), a.begin() + 6), std::vector<int>(a.begin() + 6, a.begin() + 12));
    // Over many rounds every item comes first about equally often.
    const std::vector<int> many = RunSchedule(4, 4000, 7, true);
    int first[4] = {0, 0, 0, 0};
    for (size_t at = 0; at < many.size(); at += 4) ++first[many[at]];
    for (int n : first) EXPECT_NEAR(n, 1000, 150);
    EXPECT_EQ(RunSchedule(3, 2, 1, false), (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

}  // namespace
