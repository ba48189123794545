// The command lines of a run and of merge, parsed in-process: each table row a command
// line and either the message it is refused with or every field it sets. (That a refusal
// ends the program with exit code 2 before any work is in run_command_test.cpp and, for a
// few cases, program_test.cpp.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "merge_command.h"
#include "options.h"
#include "system.h"

namespace {

// `args` as the parser gets them, after the program's name (or "merge").
std::vector<char*> Argv(const char* first, std::vector<std::string>* args) {
    // The parser's argv: `first` stands in for the program's name, then one pointer per string in
    // *args. For example, Argv("bench-suite", {"--runs", "3"}) gives three entries. There is no
    // terminating null entry, so callers pass argv.size() as the count.
    std::vector<char*> argv = {const_cast<char*>(first)};
    // &a[0] points into the string's own buffer, which gives the parser a writable char*. The
    // pointer lasts only while *args is neither destroyed nor changed, which is why the tests pass
    // the loop's own copy of a row's args.
    for (std::string& a : *args) argv.push_back(&a[0]);
    return argv;
}

// Each output is written as " <option>=<path>" in the vector's order, so two option sets compare
// equal only when every slot has the same option and path.
std::string Outputs(const std::vector<Output>& outputs) {
    std::string text;
    for (const Output& o : outputs) text += " " + o.option + "=" + o.path;
    return text;
}

// Every field of the options, as one text: a row's expected options compare whole, so a
// field set that the row did not ask for shows too.
std::string Fields(const Options& o) {
    // Each flag becomes one digit, one per kernel or region in index order. For example, kernels
    // {true, false, false, true} become "1001".
    std::string kernels, regions;
    for (bool k : o.kernels) kernels += k ? '1' : '0';
    for (bool g : o.regions) regions += g ? '1' : '0';
    // The "(given)" marks separate a value taken from the command line from the same value left at
    // its default. %g prints a time limit of 600 as "600". The flags field is help, no_reference,
    // version and wide as four digits, in that order.
    return Format("runs=%d%s warmup=%d%s kernels=%s regions=%s seed=%u%s time_limit=%g order=%s "
                  "flags=%d%d%d%d",
                  o.runs, o.runs_given ? "(given)" : "", o.warmup, o.warmup_given ? "(given)" : "",
                  kernels.c_str(), regions.c_str(), static_cast<unsigned>(o.seed),
                  o.seed_given ? "(given)" : "", o.time_limit, o.interleaved ? "interleaved" : "sequential",
                  o.help, o.no_reference, o.version, o.wide) +
           " images=" + o.images + " compare=" + o.compare + " label=" + o.label + Outputs(o.outputs);
}

// Each file gets a leading space, so {"a.json", "b.json"} gives "files= a.json b.json".
std::string Fields(const MergeOptions& o) {
    std::string files;
    for (const std::string& f : o.files) files += " " + f;
    return "files=" + files + " base=" + o.base + (o.full_paths ? " full_paths" : "") + Outputs(o.outputs);
}

// Leaves the options as constructed. It serves accepted rows that change nothing, and refused
// rows, whose expect is never called.
void Defaults(Options*) {}

// A run's command line: accepted with every field it sets, or refused with its message.
TEST(SuiteOptions, RunCommandLines) {
    // Each row is checked against a freshly constructed Options, so every row starts from the
    // defaults.
    const struct {
        std::vector<std::string> args;
        const char* error;        // a part of the message; "" when accepted
        // A function pointer; the captureless lambdas in the table convert to it.
        void (*expect)(Options*);  // the defaults changed as the command line asks
    } cases[] = {
        // Accepted.
        {{}, "", Defaults},
        {{"--runs=3", "--warmup", "0"}, "",
         [](Options* o) { o->runs = 3; o->runs_given = true; o->warmup = 0; o->warmup_given = true; }},
        {{"--runs", "999999999"}, "", [](Options* o) { o->runs = 999999999; o->runs_given = true; }},
        {{"--kernels", "KernelX87A,3dnow-packed", "--regions=kRegionWhole"}, "",
         [](Options* o) {
             // Only the named kernels keep their flag. The indices follow the order in the
             // --kernels refusal message (x87a, x87b, 3dnow-scalar, 3dnow-packed), so naming the
             // first and last of these clears 1 and 2.
             o->kernels[1] = o->kernels[2] = false;
             // Regions follow the order detail, whole, so naming only the whole region clears
             // index 0.
             o->regions[0] = false;
         }},
        {{"--kernels", "x87b,x87b"}, "", [](Options* o) { o->kernels[0] = o->kernels[2] = o->kernels[3] = false; }},
        {{"--seed", "999999999", "--order", "sequential", "--time-limit", "10m"}, "",
         [](Options* o) { o->seed = 999999999; o->seed_given = true; o->interleaved = false; o->time_limit = 600; }},
        {{"--seed=0", "--order=interleaved"}, "", [](Options* o) { o->seed = 0; o->seed_given = true; }},
        {{"--json", "-", "--csv", "r.csv", "--markdown=t.md", "--html", "r.html", "--images", "img",
          "--compare", "base.json"},
         "",
         [](Options* o) {
             // The outputs sit in fixed slots (json 0, markdown 1, html 2, csv 3), whatever order
             // the command line gives them in. Here --csv comes second on the command line yet
             // fills slot 3.
             o->outputs[0].path = "-";
             o->outputs[1].path = "t.md";
             o->outputs[2].path = "r.html";
             o->outputs[3].path = "r.csv";
             o->images = "img";
             o->compare = "base.json";
         }},
        {{"--label", "K6-2 \xc3\xa9t\xc3\xa9 \"450\""}, "", [](Options* o) { o->label = "K6-2 \xc3\xa9t\xc3\xa9 \"450\""; }},
        {{"--label", std::string(100, 'x')}, "", [](Options* o) { o->label = std::string(100, 'x'); }},
        {{"--no-reference", "--wide", "--version", "-h"}, "",
         [](Options* o) { o->no_reference = o->wide = o->version = o->help = true; }},
        {{"--help"}, "", [](Options* o) { o->help = true; }},
        // Refused.
        {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)", Defaults},
        {{"--runs", "2", "extra"}, "unknown option 'extra'", Defaults},
        // A slip of the keyboard names the option meant; an option given twice is refused
        // rather than the last one silently winning.
        {{"--run", "5"}, "unknown option '--run' (did you mean --runs?)", Defaults},
        {{"-runs", "5"}, "unknown option '-runs' (did you mean --runs?)", Defaults},
        {{"--jsno=r.json"}, "unknown option '--jsno=r.json' (did you mean --json?)", Defaults},
        {{"--time-limt", "10m"}, "(did you mean --time-limit?)", Defaults},
        {{"--kernel", "x87a"}, "(did you mean --kernels?)", Defaults},
        {{"--xyz"}, "unknown option '--xyz' (see --help)", Defaults},
        {{"--compare", "a.json", "--compare", "b.json"}, "--compare given twice", Defaults},
        {{"--json=a.json", "--json", "b.json"}, "--json given twice", Defaults},
        {{"--wide", "--wide"}, "--wide given twice", Defaults},
        {{"-h", "--help"}, "--help given twice", Defaults},
        {{"--kernels", "x87c"}, "--kernels: unknown name 'x87c' (known: x87a, x87b, 3dnow-scalar, 3dnow-packed)",
         Defaults},
        {{"--kernels", "x87a,,x87b"}, "unknown name ''", Defaults},
        {{"--kernels="}, "--kernels: unknown name ''", Defaults},
        {{"--regions", "detail,middle"}, "--regions: unknown name 'middle' (known: detail, whole)", Defaults},
        {{"--runs", "0"}, "--runs: '0' is not a positive integer", Defaults},
        {{"--runs", "-3"}, "not a positive integer", Defaults},
        {{"--runs", "2.5"}, "not a positive integer", Defaults},
        {{"--runs", "abc"}, "not a positive integer", Defaults},
        {{"--runs=1e3"}, "--runs: '1e3' is not a positive integer", Defaults},
        {{"--runs", "99999999999"}, "not a positive integer", Defaults},
        {{"--runs"}, "--runs: missing value", Defaults},
        {{"--warmup", "-1"}, "--warmup: '-1' is not a non-negative integer", Defaults},
        {{"--time-limit", "soon"}, "--time-limit: 'soon' is not a duration such as 90s, 10m or 1h", Defaults},
        {{"--json", "ok.json", "--markdown", "ok.json"}, "--json and --markdown name the same file 'ok.json'",
         Defaults},
        {{"--html", "ok.json", "--json", "ok.json"}, "same file", Defaults},
        {{"--html", "r.html", "--json", "r-files"}, "--json and --html's folder of pictures name the same file 'r-files'",
         Defaults},
        {{"--compare", "ok.json", "--json", "ok.json"}, "--compare and --json name the same file 'ok.json'",
         Defaults},
        {{"--csv", "ok.json", "--json", "ok.json"}, "same file", Defaults},
        {{"--json", "-", "--markdown", "-"}, "only one of --json, --markdown, --html, --csv and --bbcode can be '-'",
         Defaults},
        {{"--json="}, "--json: empty path", Defaults},
        {{"--compare"}, "--compare: missing value", Defaults},
        {{"--json", "ok.json", "--runs", "0"}, "not a positive integer", Defaults},
        {{"--label", ""}, "--label: empty text", Defaults},
        {{"--label", "K6-2\t450"}, "--label: the text has a control character (U+0009)", Defaults},
        {{"--label", "K6\xff" "2"}, "--label: not valid UTF-8 text (byte 3 is 0xff)", Defaults},
        {{"--label", std::string(101, 'x')}, "--label: longer than 100 characters", Defaults},
        {{"--label"}, "--label: missing value", Defaults},
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number", Defaults},
        {{"--seed", "1234567890"}, "--seed: '1234567890' is not a whole number from 0 to 999999999", Defaults},
        {{"--seed"}, "--seed: missing value", Defaults},
        {{"--order", "random"}, "--order: 'random' is neither interleaved nor sequential", Defaults},
    };
    // `auto` copies each row, so c.args is a mutable copy that Argv can point into while the table
    // itself stays const.
    for (auto c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        // Every failure inside this iteration is labelled with the row's command line.
        SCOPED_TRACE(shown);
        std::vector<char*> argv = Argv("bench-suite", &c.args);
        Options parsed;
        // An empty return means the command line was accepted; otherwise the message is returned
        // and the test does not inspect `parsed`.
        const std::string error = ParseOptions(static_cast<int>(argv.size()), argv.data(), &parsed);
        // A refused row passes when its text appears anywhere in the message, so a row may give
        // the whole message or just a distinctive part.
        if (c.error[0] != '\0') {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        // The expected options are the defaults plus only the changes the row names. Comparing the
        // full Fields text then also catches any field the parser set that the row did not ask
        // for.
        Options expected;
        c.expect(&expected);
        EXPECT_EQ(Fields(parsed), Fields(expected));
    }
}

// merge's command line: two or more result files and its own outputs.
TEST(SuiteOptions, MergeCommandLines) {
    // Refused rows carry nullptr for expect, since the loop skips to the next row before any call.
    const struct {
        std::vector<std::string> args;
        const char* error;  // a part of the message; "" when accepted
        // Applied to a default MergeOptions to give the fields an accepted command line should
        // set.
        void (*expect)(MergeOptions*);
    } cases[] = {
        {{"a.json", "b.json"}, "", [](MergeOptions* o) { o->files = {"a.json", "b.json"}; }},
        {{"--full-paths", "a.json", "--base", "K6", "b.json", "c.json", "--csv", "m.csv", "--html=m.html",
          "--markdown", "m.md"},
         "",
         [](MergeOptions* o) {
             // Files keep their order on the command line, even with options between them.
             o->files = {"a.json", "b.json", "c.json"};
             o->base = "K6";
             o->full_paths = true;
             // merge's output slots run markdown 0, html 1, csv 2, independent of the order given:
             // --csv comes first here but fills slot 2.
             o->outputs[0].path = "m.md";
             o->outputs[1].path = "m.html";
             o->outputs[2].path = "m.csv";
         }},
        {{}, "needs two or more result files, 0 given", nullptr},
        {{"a.json"}, "needs two or more result files, 1 given", nullptr},
        {{"a.json", "b.json", "--json", "j.json"}, "unknown option '--json' (see --help)", nullptr},
        {{"a.json", "b.json", "--csv"}, "--csv: missing value", nullptr},
        {{"a.json", "b.json", "--bsae", "K6"}, "unknown option '--bsae' (did you mean --base?)", nullptr},
        {{"a.json", "b.json", "--base", "K6", "--base=K7"}, "--base given twice", nullptr},
        {{"a.json", "b.json", "--full-paths", "--full-paths"}, "--full-paths given twice", nullptr},
        {{"a.json", "b.json", "--base="}, "--base: empty value", nullptr},
        {{"a.json", ""}, "an empty file name", nullptr},
        {{"a.json", "b.json", "--csv", "x", "--html", "x"}, "--html and --csv name the same file 'x'", nullptr},
        {{"a.json", "b.json", "--csv", "a.json"}, "--csv names the result file 'a.json'", nullptr},
    };
    // The same loop as for a run's command line, with "merge" as argv[0] and ParseMergeOptions as
    // the parser.
    for (auto c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        std::vector<char*> argv = Argv("merge", &c.args);
        MergeOptions parsed;
        const std::string error = ParseMergeOptions(static_cast<int>(argv.size()), argv.data(), &parsed);
        // For refused rows the `continue` is taken before c.expect, which may be nullptr.
        if (c.error[0] != '\0') {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        MergeOptions expected;
        c.expect(&expected);
        // Compares the whole text, so a file list in another order, or an output in another slot,
        // fails too.
        EXPECT_EQ(Fields(parsed), Fields(expected));
    }
}

}  // namespace
