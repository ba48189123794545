// A result file is checked against itself when it is read: a figure that its own runs'
// samples contradict, or a field of the wrong type, is refused by name, by --compare's
// reader and by merge alike; a file of an early version without samples still reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "merge.h"
#include "result_file.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BENCH_GOLDEN_DIR) / "inputs";

// `text` with its first `from` replaced by `to`; the test fails where `from` is missing.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SuiteEditedResult, ContradictionsAndWrongTypesAreRefusedByEveryReader) {
    const std::string good = ReadFile(kInputs / "k6-after.json");
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* message;  // what the refusal says, after the file's name
    } cases[] = {
        {"cycles per iteration edited", "\"cycles_per_iteration\": 4.4694764701612355",
         "\"cycles_per_iteration\": 5.0",
         "\"cycles_per_iteration\" of bench-x87a-detail is 5 where its runs' samples give 4.46947647"},
        {"ns per iteration edited", "\"ns_per_iteration\": 10.738187", "\"ns_per_iteration\": 9.5",
         "\"ns_per_iteration\" of bench-x87a-detail is 9.5 where its runs' samples give 10.7381868"},
        {"a median edited", "\"median\": 3.604,", "\"median\": 3.6,",
         "\"seconds\"'s \"median\" of bench-x87a-detail is 3.6 where its runs' samples give 3.604"},
        {"a cycles maximum edited", "\"max\": 1509066798,", "\"max\": 1609066798,",
         "\"cycles\"'s \"max\" of bench-x87a-detail is 1.6090668e+09 where its runs' samples give "
         "1.5090668e+09"},
        {"a run of processor time dropped", "3.332,\n     3.345328,", "3.345328,",
         "\"processor_seconds\" of bench-x87a-detail holds another number of runs than \"seconds\""},
        {"a label that is a number", "\"label\": \"k6-2 after\"", "\"label\": 42",
         "\"label\" is neither text nor null"},
        {"a core clock in words", "\"hz\": 450200000.0", "\"hz\": \"450 MHz\"",
         "\"hz\" is neither a positive number nor null"},
        {"a counter rate in words", "\"tsc_hz\": 450000000.0", "\"tsc_hz\": \"fast\"",
         "\"tsc_hz\" is neither a positive number nor null"},
        {"a system that is a list", "\"os\": \"Windows 4.10 build 2222 A\"", "\"os\": [\"Windows\"]",
         "\"os\" is neither text nor null"},
        {"a picture verdict in words", "\"picture_matches_reference\": true", "\"picture_matches_reference\": \"yes\"",
         "\"picture_matches_reference\" of bench-x87a-detail is neither true, false nor null"},
    };
    const fs::path folder = MakeTempFolder();
    const std::string other = (kInputs / "k6-before.json").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder / "edited.json";
        std::ofstream(file, std::ios::binary) << Edited(good, c.from, c.to);
        const std::string expected = "'" + file.string() + "' is not a bench-suite result: " + c.message;
        Result result;
        EXPECT_EQ(LoadResultFile(file.string(), &result), expected);
        // --compare reads its base through here, merge each of its files.
        EXPECT_EQ(LoadSavedResult(file.string(), {"bench-x87a-detail"}, &result), expected);
        for (const bool first : {true, false}) {
            MergeOptions options;
            options.files = first ? std::vector<std::string>{file.string(), other}
                                  : std::vector<std::string>{other, file.string()};
            Merge merge;
            EXPECT_EQ(BuildMerge(options, &merge), expected);
        }
    }
    // The same file unedited reads, and so does one of an early version that holds the
    // summaries alone: without samples there is nothing to check them against.
    Result result;
    EXPECT_EQ(LoadResultFile((kInputs / "k6-after.json").string(), &result), "");
    std::string early = good;
    for (size_t at = early.find(",\n    \"samples\": ["); at != std::string::npos;
         at = early.find(",\n    \"samples\": [", at)) {
        early.erase(at, early.find(']', at) + 1 - at);
    }
    ASSERT_EQ(early.find("\"samples\""), std::string::npos);
    const fs::path file = folder / "early.json";
    std::ofstream(file, std::ios::binary) << early;
    ASSERT_EQ(LoadResultFile(file.string(), &result), "");
    ASSERT_FALSE(result.programs.empty());
    EXPECT_TRUE(result.programs[0].samples[kWallTime].empty());
    EXPECT_DOUBLE_EQ(MeasureSummary(result.programs[0], kWallTime).median, 3.604);
    fs::remove_all(folder);
}

}  // namespace
