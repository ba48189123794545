// ForEachIndex: every index once, spread over the processors the process may use, and a
// merge that reads its files that way still names the first bad file in their order.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "merge.h"
#include "saved_result_text.h"
#include "suite_run.h"
#include "system.h"

TEST(SuiteForEachIndex, EveryIndexOnce) {
    for (size_t count : {0u, 1u, 2u, 3u, 17u, 10000u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> calls(count);
        for (std::atomic<int>& c : calls) c = 0;
        ForEachIndexOf(count, [&calls](size_t i) { ++calls.at(i); });
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(calls[i].load(), 1) << "index " << i;
    }
}

TEST(SuiteForEachIndex, SpreadOverTheProcessors) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: the calls are made one after another";
    // Calls that wait, a third of a second in all: another thread takes indices while this
    // one sleeps, even on a machine busy with other tests.
    std::vector<pthread_t> thread(64);
    ForEachIndexOf(thread.size(), [&thread](size_t i) {
        thread[i] = pthread_self();
        usleep(5000);
    });
    size_t others = 0;
    for (pthread_t t : thread) others += !pthread_equal(t, thread.front());
    EXPECT_GT(others, 0u) << "every call on one thread";
}

TEST(SuiteForEachIndex, MergeNamesTheFirstBadFileInOrder) {
    const auto folder = MakeTempFolder();
    const std::string good = BaseJson("K6", BaseEntry("bench-x87a-detail", 1.0, 1.1, "null", 5));
    MergeOptions options;
    // Many good files around two bad ones, so that the bad ones are read on any thread.
    for (int i = 0; i < 40; ++i) {
        const bool bad = i == 23 || i == 31;
        options.files.push_back((folder / ("r" + std::to_string(i) + ".json")).string());
        std::ofstream(options.files.back(), std::ios::binary) << (bad ? std::string("not json") : good);
    }
    for (int round = 0; round < 5; ++round) {
        Merge merge;
        EXPECT_EQ(BuildMerge(options, &merge), "'" + options.files[23] + "' is not JSON (unreadable at byte 0)");
    }
    std::filesystem::remove_all(folder);
}
