// The run as a command, in-process: RunSuiteCommand with the fake sampler (fake_sampler.h)
// on a command line, its exit code, what it wrote on standard output and error, and the
// files it left in a folder of its own. No kernel runs: the fake's script gives the figures.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_sampler.h"
#include "json_reader.h"
#include "run_command.h"
#include "saved_result_text.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

// One in-process run: the exit code, what went to standard output and standard error
// (unwrapped), and what the fake sampler was asked to do.
struct CommandRun {
    int status;
    std::string out, err;
};

// Standard output or error sent into `file` until the returned descriptor puts it back.
int Redirect(int fd, const fs::path& file) {
    const int saved = dup(fd);
    const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(into, fd);
    close(into);
    return saved;
}

void PutBack(int fd, int saved) {
    dup2(saved, fd);
    close(saved);
}

// bench-suite `args` through the fake sampler of `script`. The command writes as the
// program does, to the descriptors (WriteOutput, WriteError, and an output named '-'
// straight into standard output), so both are caught in files while it runs. The command
// pins the thread to one processor; the test's own affinity is put back after it.
CommandRun RunCommand(Script* script, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"bench-suite"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    const fs::path capture = MakeTempFolder("bench-suite-capture");
    cpu_set_t affinity;
    const bool has_affinity = sched_getaffinity(0, sizeof affinity, &affinity) == 0;
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = Redirect(STDOUT_FILENO, capture / "out");
    const int saved_err = Redirect(STDERR_FILENO, capture / "err");
    const int status = RunSuiteCommand(static_cast<int>(words.size()), argv.data(), FakeSampler(script));
    std::fflush(stdout);
    std::fflush(stderr);
    PutBack(STDOUT_FILENO, saved_out);
    PutBack(STDERR_FILENO, saved_err);
    if (has_affinity) sched_setaffinity(0, sizeof affinity, &affinity);

    CommandRun run{status, ReadFile(capture / "out"), Unwrapped(ReadFile(capture / "err"))};
    fs::remove_all(capture);
    return run;
}

Json ParseJson(const std::string& text) {
    bool ok = false;
    const Json json = JsonParse(text, &ok);
    EXPECT_TRUE(ok) << "not well-formed JSON:\n" << text;
    return json;
}

const Json* FindResult(const Json& doc, const std::string& program) {
    for (const Json& r : doc["results"].items) {
        if (r["program"].text == program) return &r;
    }
    return nullptr;
}

std::vector<double> Numbers(const Json& list) {
    std::vector<double> numbers;
    for (const Json& v : list.items) numbers.push_back(v.number);
    return numbers;
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// "{dir}" in each argument replaced by the folder.
std::vector<std::string> InFolder(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<std::string> out;
    for (std::string a : args) {
        const size_t at = a.find("{dir}");
        if (at != std::string::npos) a.replace(at, 5, folder.string());
        out.push_back(a);
    }
    return out;
}

// x87a and x87b on the whole set, three rounds without a warm-up: what most cases run.
const std::vector<std::string> kTwoPrograms = {"--kernels", "x87a,x87b", "--regions", "whole",
                                               "--runs", "3", "--warmup", "0"};
std::vector<std::string> TwoProgramsAnd(const std::vector<std::string>& more) {
    std::vector<std::string> args = kTwoPrograms;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

void NoChange(Script*) {}

// Each way a run ends: its exit code, what it says and the files it leaves. A run that
// ends before any work (bad options or input, nothing to run) neither prepares the sampler
// nor draws anything, and writes nothing.
TEST(SuiteRunCommand, ExitCodesAndTheFilesLeft) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        void (*script)(Script*);
        int status;
        const char* out;  // on standard output; null: nothing
        const char* err;  // on standard error
        std::vector<std::string> files;
        bool worked;  // the sampler was prepared and drew
    } cases[] = {
        {"every output", TwoProgramsAnd({"--json", "{dir}/r.json", "--csv", "{dir}/r.csv", "--markdown",
                                         "{dir}/r.md", "--html", "{dir}/r.html", "--images", "{dir}/img"}),
         NoChange, 0, "bench-x87b-whole", "[round 3/3]", {"img", "r-files", "r.csv", "r.html", "r.json", "r.md"},
         true},
        {"a picture differs", TwoProgramsAnd({"--json", "{dir}/r.json"}),
         [](Script* s) { s->wrong_kernel = 1; }, 1, "bench-x87b-whole",
         "bench-suite: a picture differs from its reference", {"r.json"}, true},
        {"Ctrl-C in the second round", TwoProgramsAnd({"--csv", "{dir}/r.csv"}),
         [](Script* s) { s->interrupt_at_render = 3; }, kInterruptedStatus, "bench-x87b-whole",
         "bench-suite: interrupted in round 2 of 3: the outputs hold the 1 round done", {"r.csv"}, true},
        {"time limit too short",
         {"--kernels", "x87a,x87b", "--regions", "whole", "--time-limit", "2s", "--json", "{dir}/r.json"},
         NoChange, 2, nullptr, "bench-suite: --time-limit 2 s: too short", {}, true},
        {"an unknown option", TwoProgramsAnd({"--json", "{dir}/r.json", "--frobnicate"}), NoChange, 2,
         nullptr, "bench-suite: unknown option '--frobnicate'", {}, false},
        {"nothing can run here", {"--kernels", "3dnow-scalar,3dnow-packed", "--json", "{dir}/r.json"},
         [](Script* s) { s->built[2] = s->built[3] = false; }, 2, nullptr,
         "bench-suite: nothing selected can run here: bench-3dnow-scalar-detail: 3DNow! kernels not built",
         {}, false},
        {"a base that cannot be read", TwoProgramsAnd({"--compare", "{dir}/none.json", "--json", "{dir}/r.json"}),
         NoChange, 2, nullptr, "bench-suite: --compare: cannot read '", {}, false},
        {"help", {"--help", "--json", "{dir}/r.json"}, NoChange, 0, "Usage: bench-suite [options]", "", {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = MakeTempFolder();
        Script script = NewScript();
        c.script(&script);
        const CommandRun run = RunCommand(&script, InFolder(c.args, folder));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.out) {
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        } else {
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(FolderEntries(folder), c.files);
        EXPECT_EQ(script.prepared, c.worked ? 1 : 0);
        EXPECT_EQ(script.references > 0, c.worked);
        if (!c.worked) {
            EXPECT_EQ(script.renders, 0);
        }
        fs::remove_all(folder);
    }
}

// The files hold the fake's figures: x87a 1 s and x87b 2 s a render, the iteration count
// the reference gave, every timed run; the CSV one line per program; the pictures and the
// pair's differences.
TEST(SuiteRunCommand, OutputsHoldTheSamplersFigures) {
    const fs::path folder = MakeTempFolder();
    Script script = NewScript();
    const CommandRun run = RunCommand(&script, InFolder(TwoProgramsAnd({"--json", "{dir}/r.json", "--csv",
                                                                         "{dir}/r.csv", "--images", "{dir}/img",
                                                                         "--seed", "11"}),
                                                        folder));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(script.timed_renders, 6);

    const Json doc = ParseJson(ReadFile(folder / "r.json"));
    EXPECT_EQ(doc["settings"]["runs"].number, 3);
    EXPECT_EQ(doc["settings"]["seed"].number, 11);
    EXPECT_EQ(doc["settings"]["interrupted"].type, Json::kNull);
    const struct {
        const char* program;
        double seconds, iterations, relative_speed;
    } expected[] = {{"bench-x87a-whole", 1.0, 1001, 1.0}, {"bench-x87b-whole", 2.0, 2001, 0.5}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.program);
        const Json* r = FindResult(doc, e.program);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Numbers((*r)["seconds"]["samples"]), std::vector<double>(3, e.seconds));
        EXPECT_EQ((*r)["iterations"].number, e.iterations);
        EXPECT_DOUBLE_EQ((*r)["relative_speed"].number, e.relative_speed);
        EXPECT_TRUE((*r)["picture_matches_reference"].boolean);
    }
    const std::string csv = ReadFile(folder / "r.csv");
    EXPECT_EQ(CountOf(csv, "\r\n"), 3) << csv;
    EXPECT_EQ(CountOf(csv, ",bench-x87a-whole,x87a,whole,yes,"), 1) << csv;
    EXPECT_EQ(FolderEntries(folder / "img"),
              (std::vector<std::string>{"x87-diff-whole.png", "x87a-whole.png", "x87b-whole.png"}));
    // The table on standard output, the run's progress on standard error.
    EXPECT_NE(run.out.find("bench-x87b-whole"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("[round 3/3] bench-x87b-whole: run 3/3: 2.0000 s"), std::string::npos) << run.err;
    fs::remove_all(folder);
}

// An output named '-' goes to standard output alone; the table then goes to standard error.
TEST(SuiteRunCommand, OutputOnStandardOutputMovesTheTable) {
    Script script = NewScript();
    const CommandRun run = RunCommand(&script, TwoProgramsAnd({"--json", "-"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = ParseJson(run.out);
    EXPECT_NE(FindResult(doc, "bench-x87a-whole"), nullptr);
    EXPECT_NE(run.err.find("bench-x87a-whole  "), std::string::npos) << run.err;
}

// A result written by one run is the base of the next: the second, where x87a renders
// twice as slowly and x87b twice as fast, says so against it. Its base holds the same
// programs on the same processor.
TEST(SuiteRunCommand, CompareWithTheResultOfAnEarlierRun) {
    const fs::path folder = MakeTempFolder();
    const std::vector<std::string> five_runs = {"--kernels", "x87a,x87b", "--regions", "whole",
                                                "--runs", "5", "--warmup", "0"};
    Script first = NewScript();
    std::vector<std::string> args = five_runs;
    args.insert(args.end(), {"--json", (folder / "base.json").string()});
    ASSERT_EQ(RunCommand(&first, args).status, 0);

    Script second = NewScript();
    second.seconds[0][1] = 2.0;
    second.seconds[1][1] = 1.0;
    args = five_runs;
    args.insert(args.end(), {"--compare", (folder / "base.json").string(), "--json",
                             (folder / "r.json").string()});
    const CommandRun run = RunCommand(&second, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json c = ParseJson(ReadFile(folder / "r.json"))["comparison"];
    ASSERT_EQ(c.type, Json::kObject);
    EXPECT_EQ(c["base_file"].text, (folder / "base.json").string());
    EXPECT_TRUE(c["same_processor"].boolean);
    ASSERT_EQ(c["programs"].items.size(), 2u);
    EXPECT_EQ(c["programs"].items[0]["program"].text, "bench-x87a-whole");
    EXPECT_EQ(c["programs"].items[0]["verdict"].text, "slower");
    EXPECT_DOUBLE_EQ(c["programs"].items[0]["ns_ratio"].number, 2.0);
    EXPECT_EQ(c["programs"].items[1]["program"].text, "bench-x87b-whole");
    EXPECT_EQ(c["programs"].items[1]["verdict"].text, "faster");
    EXPECT_DOUBLE_EQ(c["programs"].items[1]["ns_ratio"].number, 0.5);
    EXPECT_NE(run.out.find("compared with "), std::string::npos) << run.out;
    fs::remove_all(folder);
}

// Paths that cannot be written, and a base that cannot be compared with: refused before
// any work with the problem named, whatever else the command line asked for, and nothing
// written. (What the parser refuses is in options_test.cpp, what the reader refuses in
// result_file_test.cpp.)
TEST(SuiteRunCommand, UnwritablePathOrBadBaseEndsBeforeAnyWork) {
    const fs::path folder = MakeTempFolder();
    std::ofstream(folder / "plain") << "not a folder";
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--json", "{dir}/ok.json", "--markdown", "{dir}/missing/t.md"}, "does not exist"},
        {{"--bbcode", "{dir}/missing/post.txt"}, "does not exist"},
        {{"--json", "{dir}"}, "is a folder"},
        {{"--markdown", "{dir}/plain/t.md"}, "is not a folder"},
        {{"--json", "{dir}/ok.json", "--images", "{dir}/plain"}, "is not a folder"},
        {{"--json", "{dir}/ok.json", "--images", "{dir}/a/b"}, "does not exist"},
        {{"--html", "{dir}/missing/r.html"}, "does not exist"},
        {{"--csv", "{dir}/missing/r.csv"}, "does not exist"},
        {{"--json", "{dir}/ok.json", "--compare", "{dir}/plain"}, "--compare: '{dir}/plain' is not JSON"},
        {{"--json", "{dir}/ok.json", "--html", "{dir}/r.html", "--compare", "{dir}/other.json"},
         "--compare: '{dir}/other.json' shares no program with this run"},
    };
    std::ofstream(folder / "other.json") << BaseJson("K6", BaseEntry("bench-x87a-detail", 1, 2));
    const std::vector<std::string> before = FolderEntries(folder);
    for (const auto& c : cases) {
        const std::vector<std::string> args = InFolder(c.args, folder);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        Script script = NewScript();
        std::vector<std::string> all = {"--kernels", "x87a", "--regions", "whole"};
        all.insert(all.end(), args.begin(), args.end());
        const CommandRun run = RunCommand(&script, all);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(InFolder({c.message}, folder)[0]), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(script.prepared + script.references + script.renders, 0);
        EXPECT_EQ(FolderEntries(folder), before);
    }
    fs::remove_all(folder);
}

}  // namespace
