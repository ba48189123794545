// Text in any language: result files saved by Windows editors (a UTF-8 byte-order mark in
// front), labels in any script through the command line and every output. The built
// program is run on small inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "json_reader.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BENCH_GOLDEN_DIR) / "inputs";
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// The quickest run that shares a program with the saved K6-2 results.
const std::vector<std::string> kQuick = {"--kernels", "x87a", "--regions", "detail",
                                         "--runs", "1", "--warmup", "0"};

RunResult RunQuick(const std::vector<std::string>& args) {
    std::vector<std::string> all = kQuick;
    all.insert(all.end(), args.begin(), args.end());
    return RunSuite(all);
}

// A saved result as Notepad saves it after an edit: a byte-order mark, then the JSON, here
// with the label in Japanese. --compare and merge read it like any other; a second mark
// is no JSON and is refused, the message naming the byte of the file.
TEST(SuiteTextFiles, ResultWithAByteOrderMarkIsRead) {
    const fs::path folder = MakeTempFolder();
    std::string json = ReadFile(kInputs / "k6-before.json");
    const std::string label = "\"k6-2 before\"";
    ASSERT_NE(json.find(label), std::string::npos);
    json.replace(json.find(label), label.size(), "\"K6-2 \xE5\x8F\xB0\xE6\x89\x80\"");  // 台所
    const fs::path marked = folder / "notepad.json", twice = folder / "twice.json";
    std::ofstream(marked, std::ios::binary) << kByteOrderMark << json;
    std::ofstream(twice, std::ios::binary) << kByteOrderMark << kByteOrderMark << json;
    const std::string after = (kInputs / "k6-after.json").string();

    RunResult run = RunSuite({"merge", marked.string(), after});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("M1   K6-2 \xE5\x8F\xB0\xE6\x89\x80 (the base)"), std::string::npos) << run.out;
    // merge names a file by its base name.
    EXPECT_NE(run.out.find("file: " + marked.filename().string()), std::string::npos) << run.out;

    const fs::path result = folder / "r.json";
    run = RunQuick({"--compare", marked.string(), "--json", result.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Unwrapped(run.out).find("compared with " + marked.string() + ": processor AMD-K6(tm) 3D processor"),
              std::string::npos)
        << run.out;
    bool ok = false;
    const Json doc = JsonParse(ReadFile(result), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc["comparison"]["programs"].items.size(), 1u);

    const RunResult refused[] = {RunSuite({"merge", twice.string(), after}),
                                 RunQuick({"--compare", twice.string()})};
    for (const RunResult& r : refused) {
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(Unwrapped(r.err).find("'" + twice.string() + "' is not JSON (unreadable at byte 3)"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    fs::remove_all(folder);
}

// A label in any language, given on the command line, heads every output as it was typed:
// exactly in the JSON, and in UTF-8 in the console, Markdown, HTML and CSV (quoted there
// for its comma). merge shows it from the file.
TEST(SuiteTextFiles, LabelInAnyLanguageInEveryOutput) {
    const fs::path folder = MakeTempFolder();
    const fs::path json = folder / "r.json", markdown = folder / "t.md", html = folder / "r.html",
                   csv = folder / "r.csv";
    // 台所の K6-2, Кухня, Café with a combining accent.
    const std::string label =
        "\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd1\x83\xd1\x85\xd0\xbd\xd1\x8f, Cafe\xcc\x81";
    RunResult run = RunQuick({"--label", label, "--json", json.string(), "--markdown",
                              markdown.string(), "--html", html.string(), "--csv", csv.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string title = "bench-suite " + std::string(kSuiteVersion) + ": " + label;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), title);
    const std::string md = ReadFile(markdown);
    EXPECT_EQ(md.substr(0, md.find("  \n")), title);
    EXPECT_NE(ReadFile(html).find("<title>bench-suite: " + label + "</title>"), std::string::npos);
    bool ok = false;
    const Json doc = JsonParse(ReadFile(json), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc["machine"]["label"].text, label);
    const std::string lines = ReadFile(csv);
    const size_t row = lines.find("\r\n") + 2;
    EXPECT_EQ(lines.compare(row, label.size() + 3, "\"" + label + "\","), 0) << lines;

    // The same run as from another system under the same label: a copy of the file would
    // be the same result, which merge merges once.
    std::string again = ReadFile(json);
    const size_t os = again.find("\"os\": \"");
    ASSERT_NE(os, std::string::npos);
    again.insert(os + 7, "another ");
    std::ofstream(folder / "r2.json", std::ios::binary) << again;
    run = RunSuite({"merge", json.string(), (folder / "r2.json").string()});
#if defined(BENCH_PORTABLE_KERNELS)
    EXPECT_EQ(run.status, 2) << run.err;  // two portable results: none comparable
#else
    EXPECT_EQ(run.status, 0) << run.err;
    // Two results under one label keep it, with their file names added.
    EXPECT_NE(run.out.find("M1   " + label + " (" + json.filename().string() + ") (the base)"), std::string::npos)
        << run.out;
#endif
    fs::remove_all(folder);
}

}  // namespace
