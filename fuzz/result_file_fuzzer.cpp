// The saved result that --compare and merge read: each input is written to a file and given
// to LoadSavedResult, which reads it with the bounded reader and checks it. Whatever the bytes,
// the call returns "" or a message, and an accepted base is one the comparison can use.
// Then every output of both commands is rendered with the input as the base of --compare
// (its text also standing in for the machine's own) and in a merge with a fixed good
// result, and each output is checked against its rule for text from outside
// (output_rules.h, shared with the unit tests): no control byte in console text, one cell
// per Markdown cell and no '<' in Markdown, no tag in HTML but the suite's own, no formula
// and no byte outside printable ASCII in a CSV cell.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "comparison.h"
#include "merge.h"
#include "merge_views.h"
#include "output_rules.h"
#include "run_outputs.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "stats.h"

// The inputs live in files in memory (a disk file would be flushed on every rewrite); the
// reader opens them by name, as it opens any file, through /proc/self/fd.
static int g_file = -1;
static std::string g_path, g_good_path;
static std::vector<std::string> g_programs;
static Report g_run;  // a fixed run on a good machine: the other side of each comparison

static int MemoryFile(const char* name, std::string* path) {
    const int file = memfd_create(name, 0);
    if (file < 0) std::abort();
    *path = "/proc/self/fd/" + std::to_string(file);
    return file;
}

// Ends the run on an output that breaks its rule, so that libFuzzer keeps the input.
static void Check(const std::string& broken) {
    if (broken.empty()) return;
    std::fprintf(stderr, "output breaks its rule: %s\n", broken.c_str());
    std::abort();
}

// ---- The fixed good run ----

static void FixedRun() {
    g_run.machine.processor = "AMD-K6(tm) 3D processor";
    g_run.machine.os = "Windows 4.10 build 2222 A";
    g_run.machine.tsc_hz = 350e6;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            ProgramResult c;
            c.program = ProgramName(k, g);
            c.kernel = k;
            c.region = g;
            c.available = true;
            c.iterations = 1000000 * (k + 1);
            c.samples[kWallTime] = {0.50 + 0.01 * k, 0.52 + 0.01 * k, 0.51 + 0.01 * k, 0.53 + 0.01 * k,
                                    0.50 + 0.01 * k};
            for (double s : c.samples[kWallTime]) c.samples[kCounterTicks].push_back(s * 350e6);
            c.picture_matches = 1;
            g_run.result.programs.push_back(c);
            g_run.pictures.push_back(Picture());
            g_programs.push_back(c.program);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = MemoryFile("result.json", &g_path);
    FixedRun();
    const int good = MemoryFile("good.json", &g_good_path);
    const std::string json = FormatJson(g_run);
    if (pwrite(good, json.data(), json.size(), 0) != static_cast<ssize_t>(json.size())) std::abort();
    Result check;
    if (!LoadResultFile(g_good_path, &check).empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0) std::abort();
    if (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    Result base;
    const std::string error = LoadSavedResult(g_path, g_programs, &base);
    if (error.empty()) {
        // What the comparison relies on: a positive count and seconds in order.
        for (const ProgramResult& p : base.programs) {
            if (!p.available) continue;
            const Summary s = MeasureSummary(p, kWallTime);
            if (p.iterations <= 0 || !(s.min > 0) || s.min > s.median || s.median > s.max || !std::isfinite(s.max))
                std::abort();
        }
        // --compare against it, its text also as this machine's own and the user's label.
        Report run = g_run;
        run.options.label = base.label;
        run.machine.processor = base.processor;
        run.machine.os = base.os;
        run.machine.emulated = base.emulated;
        run.machine.emulation_evidence = base.emulation_evidence;
        RecordIdentity(&run);
        run.comparison = CompareWithSavedResult(run, base);
        Check(CheckConsole(FormatTable(run)));
        Check(CheckMarkdown(FormatMarkdown(run)));
        Check(CheckHtml(FormatHtml(run, {}, "")));
        Check(CheckCsv(FormatCsv(run)));
    }
    // merge: the input first or second (the base is the first comparable result).
    MergeOptions options;
    options.files = {g_good_path, g_path};
    if (size % 2) std::swap(options.files[0], options.files[1]);
    Merge merge;
    if (BuildMerge(options, &merge).empty()) {
        Check(CheckConsole(FormatMergeTable(merge)));
        Check(CheckMarkdown(FormatMergeOutput("--markdown", merge)));
        Check(CheckHtml(FormatMergeOutput("--html", merge)));
        Check(CheckCsv(FormatMergeOutput("--csv", merge)));
    }
    return 0;
}
