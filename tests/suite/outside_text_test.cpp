// Text from outside the program (a result file someone sent, the machine's own names)
// through every output of --compare and merge: one table of hostile fields, each output
// checked against its rule (output_rules.h) and for how the field shows in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comparison.h"
#include "fixed_run.h"
#include "merge.h"
#include "merge_views.h"
#include "output_rules.h"
#include "run_outputs.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BENCH_GOLDEN_DIR) / "inputs";

struct Hostile {
    const char* name;
    std::string field;  // the label, processor and system name of a result and a machine
    // How the field shows: in the console (and HTML text but for its entities), in CSV
    // (before RFC 4180 quoting) and in Markdown.
    std::string console, csv, markdown, html;
};

const std::string kLong(5000, 'A');
const std::string kCut = std::string(97, 'A') + "...";
// Text in other scripts stays itself in every output (the CSV too, in UTF-8), and is cut
// at the same bound, counted in characters: 台 repeated.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}
const std::string kLongWide = Repeated("\xe5\x8f\xb0", 300);
const std::string kCutWide = Repeated("\xe5\x8f\xb0", 97) + "...";

const Hostile kHostile[] = {
    {"terminal escapes", "\x1b[31mred\x1b]0;title\x07\rover",
     "\\x1b[31mred\\x1b]0;title\\x07\\x0dover", "\\x1b[31mred\\x1b]0;title\\x07\\x0dover",
     "\\\\x1b\\[31mred\\\\x1b\\]0;title\\\\x07\\\\x0dover",
     "\\x1b[31mred\\x1b]0;title\\x07\\x0dover"},
    {"formula", "=HYPERLINK(\"http://x\",\"x\")", "=HYPERLINK(\"http://x\",\"x\")",
     "\"'=HYPERLINK(\"\"http://x\"\",\"\"x\"\")\"", "=HYPERLINK(\"http://x\",\"x\")",
     "=HYPERLINK(&quot;http://x&quot;,&quot;x&quot;)"},
    {"formula by @", "@SUM(A1:A9)", "@SUM(A1:A9)", ",'@SUM(A1:A9),", "@SUM(A1:A9)", "@SUM(A1:A9)"},
    {"formula by -", "-2+3", "-2+3", ",'-2+3,", "-2+3", "-2+3"},
    {"a number stays a number", "-1.5e3", "-1.5e3", ",-1.5e3,", "-1.5e3", "-1.5e3"},
    {"markup", "<script>alert(1)</script><img src=x onerror=alert(2)>|`c`[l](u)",
     "<script>alert(1)</script><img src=x onerror=alert(2)>|`c`[l](u)",
     "<script>alert(1)</script><img src=x onerror=alert(2)>|`c`[l](u)",
     "&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt;\\|\\`c\\`\\[l\\](u)",
     "&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt;|`c`[l](u)"},
    {"invalid UTF-8", "K6\xff\xc0\xaf\xed\xa0\x80-2", "K6\\xff\\xc0\\xaf\\xed\\xa0\\x80-2",
     "K6\\xff\\xc0\\xaf\\xed\\xa0\\x80-2", "K6\\\\xff\\\\xc0\\\\xaf\\\\xed\\\\xa0\\\\x80-2",
     "K6\\xff\\xc0\\xaf\\xed\\xa0\\x80-2"},
    {"bidirectional override", "abc\xe2\x80\xae" "fed", "abc\\u202efed", "abc\\u202efed",
     "abc\\\\u202efed", "abc\\u202efed"},
    {"only control characters", "\x01\x02\x1b\x7f\xc2\x9b\n", "\\x01\\x02\\x1b\\x7f\\u009b\\x0a",
     "\\x01\\x02\\x1b\\x7f\\u009b\\x0a", "\\\\x01\\\\x02\\\\x1b\\\\x7f\\\\u009b\\\\x0a",
     "\\x01\\x02\\x1b\\x7f\\u009b\\x0a"},
    {"overlong", kLong, kCut, kCut, kCut, kCut},
    {"Japanese, Russian, an accent", "\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2, Cafe\xcc\x81",
     "\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2, Cafe\xcc\x81",
     "\"\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2, Cafe\xcc\x81\"",
     "\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2, Cafe\xcc\x81",
     "\xe5\x8f\xb0\xe6\x89\x80\xe3\x81\xae K6-2, \xd0\x9a\xd0\xb8\xd0\xb5\xd0\xb2, Cafe\xcc\x81"},
    {"formula in another script", "=\xe5\x8f\xb0\xe6\x89\x80", "=\xe5\x8f\xb0\xe6\x89\x80",
     ",'=\xe5\x8f\xb0\xe6\x89\x80,", "=\xe5\x8f\xb0\xe6\x89\x80", "=\xe5\x8f\xb0\xe6\x89\x80"},
    {"escapes between wide characters", "\xe5\x8f\xb0\x1b[2J\xe2\x80\xae\xe6\x89\x80",
     "\xe5\x8f\xb0\\x1b[2J\\u202e\xe6\x89\x80", "\xe5\x8f\xb0\\x1b[2J\\u202e\xe6\x89\x80",
     "\xe5\x8f\xb0\\\\x1b\\[2J\\\\u202e\xe6\x89\x80", "\xe5\x8f\xb0\\x1b[2J\\u202e\xe6\x89\x80"},
    {"overlong in wide characters", kLongWide, kCutWide, kCutWide, kCutWide, kCutWide},
};

struct Output {
    const char* name;
    std::string text;
};

// Each output against its rule, and the field shown as `expected` in each.
void CheckOutputs(const Hostile& h, const std::vector<Output>& outputs) {
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        const std::string kind = o.name;
        const bool csv = kind.find("CSV") != std::string::npos;
        const bool markdown = kind.find("Markdown") != std::string::npos;
        const bool html = kind.find("HTML") != std::string::npos;
        const std::string broken = csv        ? CheckCsv(o.text)
                                   : markdown ? CheckMarkdown(o.text)
                                   : html     ? CheckHtml(o.text)
                                              : CheckConsole(o.text);
        EXPECT_EQ(broken, "");
        const std::string& expected = csv ? h.csv : markdown ? h.markdown : html ? h.html : h.console;
        // The console breaks a word wider than its line where the line ends: the field is
        // whole once the breaks and their indents are taken out.
        std::string joined;
        for (size_t i = 0; i < o.text.size(); ++i) {
            if (o.text[i] != '\n') {
                joined += o.text[i];
                continue;
            }
            while (i + 1 < o.text.size() && o.text[i + 1] == ' ') ++i;
        }
        EXPECT_TRUE(o.text.find(expected) != std::string::npos || joined.find(expected) != std::string::npos)
            << "expected " << expected;
        // No field longer than its bound, in any output.
        EXPECT_EQ(joined.find(std::string(101, 'A')), std::string::npos) << "a field past its bound";
        EXPECT_EQ(joined.find(Repeated("\xe5\x8f\xb0", 98)), std::string::npos) << "a field past its bound";
    }
}

// A result of the K6-2 with the hostile field as its label, processor and system name,
// written by the suite's JSON writer and read back.
std::string HostileResult(const fs::path& folder, const std::string& field) {
    Result before;
    EXPECT_EQ(LoadResultFile((kInputs / "k6-before.json").string(), &before), "");
    Report r = ReportFromResult(before);
    r.options.label = field;
    r.machine.processor = field;
    r.machine.os = field;
    r.machine.assembly = true;  // comparable with the good result in a merge
    const fs::path file = folder / "hostile.json";
    std::ofstream(file, std::ios::binary) << FormatJson(r);
    return file.string();
}

TEST(SuiteOutsideText, HostileFieldsThroughEveryOutputOfCompareAndMerge) {
    const fs::path folder = MakeTempFolder();
    const std::string after = (kInputs / "k6-after.json").string();
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const std::string file = HostileResult(folder, h.field);
        // The JSON keeps the whole field: it is data.
        Result hostile;
        ASSERT_EQ(LoadResultFile(file, &hostile), "");
        EXPECT_EQ(hostile.label, h.field);
        EXPECT_EQ(hostile.processor, h.field);
        EXPECT_EQ(hostile.os, h.field);

        // --compare with the hostile file as the base, on a machine that reports the same
        // names of itself.
        Result later;
        ASSERT_EQ(LoadResultFile(after, &later), "");
        Report run = ReportFromResult(later);
        run.options.label = h.field;
        run.machine.processor = h.field;
        run.machine.os = h.field;
        RecordIdentity(&run);
        run.comparison = CompareWithSavedResult(run, hostile);
        ASSERT_TRUE(run.comparison.given);
        CheckOutputs(h, {{"--compare console", FormatTable(run)},
                         {"--compare Markdown", FormatMarkdown(run)},
                         {"--compare HTML", FormatHtml(run, {}, "")},
                         {"--compare CSV", FormatCsv(run)}});

        // merge of the hostile file with a good one, either first.
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "merge, hostile first" : "merge, hostile second");
            MergeOptions options;
            options.files = first ? std::vector<std::string>{file, after}
                                  : std::vector<std::string>{after, file};
            Merge merge;
            ASSERT_EQ(BuildMerge(options, &merge), "");
            CheckOutputs(h, {{"merge console", FormatMergeTable(merge)},
                             {"merge Markdown", FormatMergeOutput("--markdown", merge)},
                             {"merge HTML", FormatMergeOutput("--html", merge)},
                             {"merge CSV", FormatMergeOutput("--csv", merge)}});
        }
    }
    fs::remove_all(folder);
}

}  // namespace
