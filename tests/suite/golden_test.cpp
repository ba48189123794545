// Every output format of a run, fed one fixed run and one fixed comparison with a saved
// result, against the files under golden/: a change of any byte in any output shows here.
// The suite's version, which changes with every commit, is masked as @VERSION@; nothing
// else is.
//
// After a deliberate change of an output: BENCH_UPDATE_GOLDEN=1 rewrites the files, and
// the diff shows what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "catalogue.h"
#include "comparison.h"
#include "machine.h"
#include "merge.h"
#include "merge_views.h"
#include "options.h"
#include "picture.h"
#include "run_outputs.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "run_document.h"
#include "stats.h"
#include "system.h"
#include "fixed_run.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = BENCH_GOLDEN_DIR;

std::string Masked(std::string text) {
    const std::string version = kSuiteVersion;
    for (size_t at = text.find(version); at != std::string::npos; at = text.find(version, at))
        text.replace(at, version.size(), "@VERSION@");
    return text;
}

void ExpectGolden(const std::string& name, const std::string& text) {
    const fs::path file = kGoldenFolder / name;
    const std::string masked = Masked(text);
    if (std::getenv("BENCH_UPDATE_GOLDEN")) {
        std::ofstream(file, std::ios::binary) << masked;
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << file << " is missing (BENCH_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(masked, ReadFile(file)) << "output differs from " << file;
}

// A saved result from golden/inputs, as the suite reads it.
Result Load(const std::string& name) {
    Result b;
    const std::string error = LoadResultFile((kGoldenFolder / "inputs" / name).string(), &b);
    EXPECT_EQ(error, "");
    b.file = name;  // as the user would have named it, without this machine's folders
    return b;
}

// A run as the runner leaves it before the outputs: the programs of a saved result, with
// their samples, on a fixed machine, with the rest of the run's figures set by hand. Two
// 3DNow! programs are unavailable, and their pair's difference comes from the models.
Report FixedRun() {
    Report r = ReportFromResult(Load("k6-after.json"));
    Machine& m = r.machine;
    m.processor = "AMD-K6(tm) 3D processor";
    m.vendor = "AuthenticAMD";
    m.has_cpuid = true;
    m.family = 5;
    m.model = 8;
    m.stepping = 12;
    m.brand_index = 0;  // a K6-2 reports no cache size: its extended functions end at 0x80000005
    m.has_3dnow = false;
    m.probe = kProbeWords;
    m.assembly = true;
    m.os = "Windows 4.10 build 2222 A";
    m.compiler = "GCC 12-win32";
    m.has_tsc = true;
    m.tsc_hz = 450000000.0;
    // The clock the chain of dependent adds gave, a little off the counter's rate, as the
    // counter of a K6-2 counts core cycles.
    m.has_chain = true;
    m.counter_counts_cycles = true;
    m.core_clock.hz = 450200000.0;
    m.core_clock.relative_mad = 0.0004;
    m.core_clock.min_hz = 449900000.0;
    m.core_clock.max_hz = 450500000.0;
    m.core_clock.rounds = 7;
    m.core_clock.chain_adds = 450560;
    r.record.runs = 7;
    r.record.rounds_done = 7;
    r.record.rounds_planned = 7;
    r.record.warmup = 1;
    r.options.label = "k6-2 <after> | \"quoted\"";  // characters each format must escape
    r.record.seed = 1234;
    r.affinity = "pinned to processor 0";
    r.record.empty_sweep_runs = 28;
    for (int g = 0; g < kRegionCount; ++g) {
        r.region_measured[g] = true;
        r.empty_sweep[g] = Summarize({0.0006, 0.00061, 0.00059, 0.0007});
    }
    for (ProgramResult& c : r.result.programs)
        c.picture_matches = c.kernel != 1 || c.region != 1 ? 1 : 0;  // one picture differs
    for (int k = 2; k < kKernelCount; ++k) {
        ProgramResult c;
        c.program = ProgramName(k, 0);
        c.kernel = k;
        c.region = 0;
        c.reason = "processor has no 3DNow! (" + m.probe + " says no)";  // as the runner says it
        r.result.programs.push_back(c);
        r.pictures.push_back(Picture());
    }
    r.differences.push_back({0, 0, 152, false, "", Picture()});
    r.differences.push_back({0, 2, 3559, true, "drawn by the binary32 models: " + r.result.programs.back().reason,
                             Picture()});
    RecordIdentity(&r);
    CompareKernels(&r);
    return r;
}

TEST(SuiteGolden, EveryFormatOfAFixedRun) {
    const Report r = FixedRun();
    ASSERT_EQ(r.result.programs.size(), 6u);
    ExpectGolden("run.txt", FormatTable(r));
    ExpectGolden("run.md", FormatMarkdown(r));
    ExpectGolden("run.json", FormatJson(r));
    ExpectGolden("run.csv", FormatCsv(r));
    ExpectGolden("run.bbcode", FormatRunOutput("--bbcode", r));
    ExpectGolden("run.html", FormatHtml(r, {{"bench-x87a-detail", "x87a-detail.png", ""}}, "run-files"));
}

// A result file reads back as the run that wrote it: every sample to the last bit (counts
// of ten digits and seconds that no short decimal holds), so every figure of the list, and
// so every verdict made from the file, is the run's own.
TEST(SuiteGolden, ResultFileReadsBackAsTheRunThatWroteIt) {
    Report r = FixedRun();
    ProgramResult& p = r.result.programs[0];
    ASSERT_EQ(p.samples[kWallTime].size(), 7u);
    p.samples[kCoreCycles] = {1484513518, 1464311130, 1441838812, 1474590926, 1456258531, 1466000001, 1470000003};
    p.samples[kCounterTicks] = {1526024713, 1471826837, 1588512571, 1527521622, 1494550989, 1500000007, 1510000009};
    p.samples[kWallTime] = {0.1 + 0.2, 1.0 / 3, 0.30000000000000004, 0.4, 2.0 / 7, 0.35, 0.3125};
    const fs::path folder = MakeTempFolder();
    const std::string file = (folder / "run.json").string();
    std::ofstream(file, std::ios::binary) << FormatJson(r);
    Result back;
    ASSERT_EQ(LoadResultFile(file, &back), "");
    ASSERT_EQ(back.programs.size(), r.result.programs.size());
    for (size_t i = 0; i < back.programs.size(); ++i) {
        const ProgramResult& wrote = r.result.programs[i];
        const ProgramResult& read = back.programs[i];
        for (int m = 0; m < kMeasureCount; ++m)
            EXPECT_EQ(read.samples[m], wrote.samples[m]) << wrote.program << " " << MeasureName(Measure(m));
        for (const Figure& f : kFigures)
            EXPECT_EQ(FigureDigits(f, read), FigureDigits(f, wrote)) << wrote.program << " " << f.name;
    }
    fs::remove_all(folder);
}

// The forum post: only phpBB's standard tags, each closed in order; text from a result
// file opens none ('[' shows as '('); and however long the document, the post stays
// within phpBB's default limit with its tags closed.
std::string BBCodeProblem(const std::string& post) {
    static const std::regex tag(R"(\[(/?)([^\]=\[]*)(=[^\]]*)?\])");
    const std::vector<std::string> standard = {"b", "i", "code", "list", "*", "url", "color", "size", "quote"};
    std::vector<std::string> open;
    for (std::sregex_iterator it(post.begin(), post.end(), tag), end; it != end; ++it) {
        const std::string name = (*it)[2];
        if (std::find(standard.begin(), standard.end(), name) == standard.end()) return "tag " + it->str();
        if (name == "*") continue;
        if ((*it)[1].length() == 0) {
            open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            return "unbalanced " + it->str();
        } else {
            open.pop_back();
        }
    }
    if (!open.empty()) return "unclosed [" + open.back() + "]";
    if (post.size() > 60000) return "longer than 60,000: " + std::to_string(post.size());
    return "";
}

TEST(SuiteGolden, ForumPostHasStandardClosedTagsWithinTheLimit) {
    Report r = FixedRun();
    r.options.label = "[url=javascript:alert(1)]K6-2[/url] [/code][b]";
    r.machine.processor = "[color=red]AMD[/color]";
    const std::string post = BBCodeDocument(RunDocument(r, "-"));
    EXPECT_EQ(BBCodeProblem(post), "") << post;
    EXPECT_NE(post.find("(url=javascript:alert(1))K6-2(/url) (/code)(b)"), std::string::npos) << post;
    EXPECT_NE(post.find("[code]"), std::string::npos) << post;  // the table, lined up
    EXPECT_EQ(post.find("ticks/iter"), std::string::npos);   // what the console shows, no more

    // A document far past the limit: cut between parts, every tag closed, and it says so.
    Document big;
    for (int i = 0; i < 3000; ++i) {
        AddHeading(&big, "heading " + std::to_string(i));
        AddList(&big, {"an item that fills the post", "another item"});
    }
    const std::string cut = BBCodeDocument(big);
    EXPECT_EQ(BBCodeProblem(cut), "");
    EXPECT_GT(cut.size(), 50000u);
    EXPECT_NE(cut.find("a post holds at most 60,000 characters"), std::string::npos);
}

// Unstable programs take one line of the console, whatever their number; the files give
// each one's reason.
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SuiteGolden, UnstableProgramsTakeOneConsoleLine) {
    Report r = FixedRun();
    int unstable = 0;
    for (ProgramResult& p : r.result.programs) {
        if (!p.available) continue;
        for (std::vector<double>& samples : p.samples) {
            for (size_t i = 0; i < samples.size(); ++i) samples[i] *= 1 + 0.05 * static_cast<double>(i);
        }
        ASSERT_FALSE(UnstableReason(p).empty()) << p.program;
        ++unstable;
    }
    ASSERT_EQ(unstable, 4);
    const std::string console = FormatTable(r);
    EXPECT_EQ(CountOf(console, "unstable"), 2) << console;  // the line, and the legend's "! unstable"
    EXPECT_NE(Unwrapped(console).find("unstable (! under +/-MAD): bench-x87a-detail, bench-x87a-whole, "
                                      "bench-x87b-detail, bench-x87b-whole: the runs' spread is above 2 %"),
              std::string::npos)
        << console;
    EXPECT_EQ(CountOf(FormatMarkdown(r), "unstable: bench-"), 4);
}

// Every output option of a run writes its format: what main writes for it is the golden
// output above.
TEST(SuiteGolden, EachOutputOptionWritesItsFormat) {
    Report r = FixedRun();
    // Pictures for the HTML's embedded PNG files: a grey of each kernel's own.
    for (size_t i = 0; i < r.result.programs.size(); ++i)
        r.pictures[i] = Picture(kPictureBytes, static_cast<unsigned char>(40 * r.result.programs[i].kernel));
    auto picture_of = [&](int kernel, int region) {
        return r.pictures[static_cast<size_t>(FindProgram(r, kernel, region) - r.result.programs.data())];
    };
    for (PairDifference& d : r.differences) {
        int64_t pixels = 0;
        d.marked = DifferencePicture(picture_of(d.first_kernel, d.region), picture_of(d.first_kernel + 1, d.region),
                                     &pixels);
    }
    // The page links the pictures in the folder beside it, by their names under --images.
    FindOutput(&r.options.outputs, "--html")->path = "report.html";
    const Options& options = r.options;
    ASSERT_EQ(options.outputs.size(), 5u);
    const struct {
        const char* option;
        std::string contents;
    } expected[] = {{"--json", FormatJson(r)},
                    {"--markdown", FormatMarkdown(r)},
                    {"--html", FormatHtml(r, RunPictures(r, false), "report-files")},
                    {"--csv", FormatCsv(r)},
                    {"--bbcode", BBCodeDocument(RunDocument(r, "-"))}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(options.outputs[i].option, expected[i].option);
        EXPECT_EQ(FormatRunOutput(options.outputs[i].option, r), expected[i].contents)
            << expected[i].option;
    }
    const std::vector<NamedPng> pictures = RunPictures(r, true);
    ASSERT_EQ(pictures.size(), 6u);  // four programs, two marked differences
    for (const NamedPng& p : pictures) {
        EXPECT_NE(FormatRunOutput("--html", r).find("src=\"report-files/" + p.file + "\""), std::string::npos)
            << p.file;
        EXPECT_EQ(p.png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8), 0) << p.file;
    }
    EXPECT_EQ(FormatRunOutput("--images", r), "");  // a folder, not a format
}

// A run stopped by Ctrl-C after 7 of 10 rounds: every format says so, and the result file
// reads back as interrupted.
TEST(SuiteGolden, EveryFormatOfAnInterruptedRun) {
    Report r = FixedRun();
    r.record.interrupted = true;
    r.record.rounds_planned = 10;
    ExpectGolden("interrupted.txt", FormatTable(r));
    ExpectGolden("interrupted.md", FormatMarkdown(r));
    ExpectGolden("interrupted.json", FormatJson(r));
    ExpectGolden("interrupted.html", FormatHtml(r, {}, ""));
    ExpectGolden("interrupted.csv", FormatCsv(r));
    Result back = Load("../interrupted.json");
    EXPECT_TRUE(back.interrupted);
    EXPECT_EQ(back.rounds_done, 7);
    EXPECT_EQ(back.rounds_planned, 10);
    EXPECT_FALSE(Load("k6-after.json").interrupted);  // a file of before has no marker
    // --compare against it says so.
    const Comparison c = CompareWithSavedResult(FixedRun(), back);
    ASSERT_TRUE(c.base.interrupted);
    const std::vector<std::string> lines = ComparisonLines(c);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the base: " + InterruptedText(7, 10)), lines.end());
}

// --compare: the fixed run against a saved result from the same processor, in every format.
TEST(SuiteGolden, EveryFormatOfAComparison) {
    Report r = FixedRun();
    r.options.compare = "k6-before.json";
    r.comparison = CompareWithSavedResult(r, Load("k6-before.json"));
    ASSERT_EQ(r.comparison.programs.size(), 4u);
    ExpectGolden("compare.txt", FormatTable(r));
    ExpectGolden("compare.md", FormatMarkdown(r));
    ExpectGolden("compare.json", FormatJson(r));
    ExpectGolden("compare.csv", FormatCsv(r));
    ExpectGolden("compare.html", FormatHtml(r, {}, ""));
}

// A fixed run of all eight programs (both views of every kernel, the 3DNow! ones as on a
// processor that has it) compared with a saved result that has four of them.
Report EightProgramRun() {
    Result saved = Load("k6-after.json");
    // The 3DNow! programs: x87a's runs of the same view, at a half and at 40 % of its time.
    const std::vector<ProgramResult> x87 = saved.programs;
    for (int k = 2; k < kKernelCount; ++k) {
        for (const ProgramResult& p : x87) {
            if (p.kernel != 0) continue;
            ProgramResult q = p;
            q.program = ProgramName(k, p.region);
            q.kernel = k;
            const double share = k == 2 ? 0.5 : 0.4;
            for (std::vector<double>& samples : q.samples)
                for (double& v : samples) v *= share;
            saved.programs.push_back(q);
        }
    }
    Report r = ReportFromResult(saved);
    r.machine = FixedRun().machine;
    r.machine.has_3dnow = true;
    r.options = FixedRun().options;
    r.record = FixedRun().record;
    r.differences.push_back({0, 0, 152, false, "", Picture()});
    r.differences.push_back({1, 2, 3559, true, "drawn by the binary32 models", Picture()});
    RecordIdentity(&r);
    CompareKernels(&r);
    r.options.compare = "k6-before.json";
    r.comparison = CompareWithSavedResult(r, Load("k6-before.json"));
    return r;
}

// What a reader of the outputs should not meet: a name from the code (kRegionWhole,
// KernelX87APortable) or a call (Has3DNow()). Embedded pictures are left out: base64 may
// hold anything.
std::vector<std::string> CodeNames(std::string text) {
    for (size_t at = text.find("base64,"); at != std::string::npos; at = text.find("base64,", at + 1))
        text.erase(at, text.find('"', at) - at);
    static const std::regex code("\\bk[A-Z]\\w+|Kernel[A-Z0-9]\\w*|\\w+\\(\\)");
    std::vector<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), code), end; i != end; ++i) found.push_back(i->str());
    return found;
}

// Every output for people of a run of eight programs with a comparison, and of a merge of
// two such runs, names programs, kernels and views as people type them, and holds no name
// from the code.
TEST(SuiteGolden, OutputsUseThePeoplesNames) {
    Report r = EightProgramRun();
    ASSERT_EQ(r.result.programs.size(), 8u);
    ASSERT_EQ(r.kernel_comparisons.size(), 8u);  // four pairs on each view
    for (Picture& picture : r.pictures) picture = Picture(kPictureBytes, 7);
    const struct {
        const char* what;
        std::string text;
    } run[] = {{"console", FormatTable(r)},
               {"Markdown", FormatMarkdown(r)},
               {"HTML", FormatHtml(r, RunPictures(r, false), "run-files")},
               {"CSV", FormatCsv(r)}};
    for (const auto& o : run) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(CodeNames(o.text), std::vector<std::string>());
        for (int k = 0; k < kKernelCount; ++k) {
            for (int g = 0; g < kRegionCount; ++g) EXPECT_NE(o.text.find(ProgramName(k, g)), std::string::npos);
        }
    }
    // Each kernel comparison in the console names its kernels and view as --kernels and
    // --regions take them.
    for (const KernelComparison& k : r.kernel_comparisons) {
        const std::string names = std::string(kKernelNames[k.kernel].short_name) + " .* " +
                                  kKernelNames[k.base_kernel].short_name + " on the " +
                                  kRegionNames[k.region].short_name + " view";
        EXPECT_TRUE(std::regex_search(k.note, std::regex("^" + names))) << k.note;
    }

    // merge: the run and the same run with the 3DNow! programs 10 % slower.
    const fs::path folder = MakeTempFolder();
    MergeOptions options;
    Report later = r;
    later.options.label = "later";
    for (ProgramResult& c : later.result.programs) {
        if (!kKernelNames[c.kernel].is_3dnow) continue;
        for (std::vector<double>& samples : c.samples)
            for (double& v : samples) v *= 1.1;
    }
    for (const Report* run_of : {&r, &later}) {
        options.files.push_back((folder / (std::to_string(options.files.size()) + ".json")).string());
        std::ofstream(options.files.back(), std::ios::binary) << FormatJson(*run_of);
    }
    Merge merge;
    ASSERT_EQ(BuildMerge(options, &merge), "");
    ASSERT_EQ(merge.programs.size(), 8u);
    const struct {
        const char* what;
        std::string text;
    } merged[] = {{"merge console", FormatMergeTable(merge)},
                  {"merge Markdown", FormatMergeOutput("--markdown", merge)},
                  {"merge HTML", FormatMergeOutput("--html", merge)},
                  {"merge CSV", FormatMergeOutput("--csv", merge)}};
    for (const auto& o : merged) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(CodeNames(o.text), std::vector<std::string>());
        // Its tables name programs without "bench-"; its CSV in full.
        for (const std::string& program : merge.programs)
            EXPECT_NE(o.text.find(std::string(o.what) == "merge CSV" ? program : program.substr(6)), std::string::npos)
                << program;
    }
    fs::remove_all(folder);
}

}  // namespace

// Every console line of an eight-program run with a comparison, and of merges of two and of
// seven such runs (all eight programs each), fits 79 columns; the wide view does not, so
// the check can tell.
TEST(SuiteGolden, EveryConsoleLineFits79Columns) {
    Report r = EightProgramRun();
    ASSERT_EQ(r.result.programs.size(), 8u);
    ASSERT_TRUE(r.comparison.given);
    EXPECT_EQ(LinesWiderThan79(FormatTable(r)), std::vector<std::string>());
    EXPECT_EQ(LinesWiderThan79(UsageText()), std::vector<std::string>());
    // A label in Japanese has no spaces to wrap at: it breaks between its characters, and
    // not one of them is lost.
    const std::string japanese_label = [] {
        std::string text;
        for (int i = 0; i < 9; ++i) text += "\u6771\u4eac\u306e\u30af\u30e9\u30d6\u306e\u6a5f\u68b0";
        return text;  // 81 characters, 162 columns
    }();
    Report japanese = r;
    japanese.options.label = japanese_label;
    const std::string japanese_table = FormatTable(japanese);
    EXPECT_EQ(LinesWiderThan79(japanese_table), std::vector<std::string>()) << japanese_table;
    std::string joined;
    for (char c : japanese_table.substr(0, japanese_table.find("processor:")))
        if (c != '\n' && c != ' ') joined += c;
    EXPECT_NE(joined.find(japanese_label), std::string::npos) << japanese_table;
    Report wide = r;
    wide.options.wide = true;
    EXPECT_NE(LinesWiderThan79(FormatTable(wide)), std::vector<std::string>());
    // The figures people compare first are on the console; the rest in the files.
    const std::string console = FormatTable(r);
    EXPECT_NE(console.find("cycles/iter"), std::string::npos);
    EXPECT_EQ(console.find("ticks/iter"), std::string::npos);
    EXPECT_NE(FormatTable(wide).find("ticks/iter"), std::string::npos);
    EXPECT_NE(FormatMarkdown(r).find("| ticks/iter |"), std::string::npos);

    const fs::path folder = MakeTempFolder();
    for (const int machines : {2, 7}) {
        SCOPED_TRACE(std::to_string(machines) + " machines");
        MergeOptions options;
        for (int m = 0; m < machines; ++m) {
            Report other = r;
            other.options.label = m == 1 ? japanese_label
                                         : "machine " + std::to_string(m + 1) + " with a label long enough to wrap";
            for (ProgramResult& c : other.result.programs) {
                for (std::vector<double>& samples : c.samples)
                    for (double& v : samples) v *= 1 + 0.07 * m;
            }
            options.files.push_back((folder / (std::to_string(m) + ".json")).string());
            std::ofstream(options.files.back(), std::ios::binary) << FormatJson(other);
        }
        Merge merge;
        ASSERT_EQ(BuildMerge(options, &merge), "");
        ASSERT_EQ(merge.programs.size(), 8u);
        const std::string table = FormatMergeTable(merge);
        EXPECT_EQ(LinesWiderThan79(table), std::vector<std::string>()) << table;
        const std::string post = FormatMergeOutput("--bbcode", merge);
        EXPECT_EQ(BBCodeProblem(post), "") << post;
        EXPECT_NE(post.find("[code]"), std::string::npos) << post;
        // Two are set side by side, each by its name; seven are a collection, by processor
        // model, with the base's standing.
        if (machines == 2) {
            for (int m = 1; m <= machines; ++m) EXPECT_NE(table.find("M" + std::to_string(m)), std::string::npos);
        } else {
            EXPECT_NE(table.find("the base M1 on each program's list:"), std::string::npos) << table;
            EXPECT_NE(table.find("1 of 7"), std::string::npos) << table;  // every other one is slower
        }
    }
    fs::remove_all(folder);
}
