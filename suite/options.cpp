// The command line, and the checks on the output paths that run before any rendering.
#include "options.h"

#include <cstdlib>

#include "system.h"

// Reads the command line into Options, then checks every output path before anything is rendered.
// ParseOptions walks argv: it sets the bare flags, splits "--name=value" or takes the next
// argument as the value, and stores each value in its field. It then rejects more than one literal
// "-" and two options that name the same path. CheckOutputs runs after it and resolves each output
// through ResolveOutput, counting those that go to standard output and probing each folder by
// creating a file in it. MakeImageFolder creates a missing --images folder only once those checks
// have passed; UsageText holds the help text.
const char* UsageText() {
    return "Usage: bench-suite [options]\n"
           "       bench-suite merge RESULT.json RESULT.json ... [merge options]\n"
           "Draws both regions with every kernel this processor can execute, into memory,\n"
           "with the programs' own sweep; times each render and checks its picture.\n"
           "\n"
           "  --runs N          timed runs per kernel and region (default 5; 1 when emulated)\n"
           "  --warmup N        untimed runs before them (default 1; 0 when emulated)\n"
           "  --kernels LIST    comma-separated: x87a, x87b, 3dnow-scalar, 3dnow-packed\n"
           "                    (or KernelX87A, ...); default all\n"
           "  --regions LIST    comma-separated: detail, whole (or kRegionDetail, ...);\n"
           "                    default both\n"
           "  --json FILE       write the results as JSON ('-': standard output)\n"
           "  --markdown FILE   write the table as Markdown ('-': standard output)\n"
           "  --images DIR      write each picture as a PNG, and per region the pixels\n"
           "                    where kernels of one precision differ\n"
           "  --html FILE       write a self-contained HTML report: table, chart, pictures\n"
           "                    ('-': standard output; the table then goes to standard error)\n"
           "  --csv FILE        write one line per program as CSV ('-': standard output)\n"
           "  --label TEXT      your name for the machine or the run, at the head of every\n"
           "                    output (default: the processor's name); printable ASCII\n"
           "  --compare FILE    compare with a saved result (the --json file of an earlier\n"
           "                    run, from this machine or another) after the table\n"
           "  --no-reference    draw no reference for the kernels that run: count the\n"
           "                    iterations on their own runs (timed with the counting) and\n"
           "                    do not compare their pictures; for emulated processors,\n"
           "                    where the references take longest (check --images instead)\n"
           "  --seed N          the seed of the shuffled order of the timed runs, to repeat\n"
           "                    an earlier run's order (default: from the clock)\n"
           "  --order ORDER     interleaved (default): the timed runs in rounds, each round\n"
           "                    every program once in a shuffled order; sequential: every\n"
           "                    run of one program before the next\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Outputs replace a file whole, through any symbolic link to the file it points\n"
           "to; a device, FIFO or terminal (/dev/stdout, NUL on Windows) is written into.\n"
           "\n"
           "merge: sets two or more saved results (--json files, from any machine and\n"
           "version) side by side; renders nothing. Prints the merged table, and writes:\n"
           "  --markdown FILE   the merged tables as Markdown\n"
           "  --html FILE       a self-contained page with a grouped chart\n"
           "  --csv FILE        one line per result and program as CSV\n"
           "  --base LABEL|FILE the result the others are compared with (default: the\n"
           "                    first comparable one)\n"
           "\n"
           "Exit status: 0 when every picture matches its reference, 1 when one does not\n"
           "or an output could not be written, 2 for bad options, unwritable paths or a\n"
           "base file that cannot be compared with; merge: 0, or 2 for bad input.\n";
}

// A whole decimal number from min upward, nothing else.
static bool ParseCount(const std::string& text, int min, int* value) {
    // Nine digits at most keep atoi within a 32-bit int (999999999 at most); no sign is accepted,
    // and leading zeros are, so "007" gives 7.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // Every character is a digit by now, so atoi reads the whole text.
    const int n = std::atoi(text.c_str());
    if (n < min) return false;
    *value = n;
    return true;
}

// Gives ParseList each table's full name: `kernel` for kernels, `name` for regions, matched
// alongside short_name.
static const char* EntryName(const KernelName& k) { return k.kernel; }
static const char* EntryName(const RegionName& r) { return r.name; }

// Marks each name of a comma-separated list in `chosen`; names are matched against
// `count` entries by short name or full name.
template <typename Entry>
static std::string ParseList(const std::string& option, const std::string& list,
                             const Entry* entries, int count, bool* chosen) {
    // Cleared first, so a repeated --kernels or --regions replaces the earlier list instead of
    // adding to it.
    for (int i = 0; i < count; ++i) chosen[i] = false;
    size_t start = 0;
    bool any = false;
    // The loop runs while start <= size, so the segment after the last comma is read too. A
    // trailing comma therefore yields a final empty name, which is matched like any other.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        int found = -1;
        for (int i = 0; i < count; ++i) {
            // A name that appears twice in the list only sets the same flag again.
            if (name == entries[i].short_name || name == EntryName(entries[i])) found = i;
        }
        if (found < 0) {
            std::string known;
            // The error lists every short name, comma-separated, in table order.
            for (int i = 0; i < count; ++i) known += std::string(i ? ", " : "") + entries[i].short_name;
            return option + ": unknown name '" + name + "' (known: " + known + ")";
        }
        chosen[found] = true;
        any = true;
        // Stepping past the comma ends the loop after the last segment. With "a,b" (size 3), the
        // segments are [0,1) "a" and [2,3) "b"; then start becomes 4 and the loop stops.
        start = end + 1;
    }
    if (!any) return option + ": empty list";
    return "";
}

// Returns an empty string when the label is acceptable, otherwise the message. Where char is
// signed, bytes above 0x7F are negative and fail the c < 0x20 test as well.
std::string CheckLabel(const std::string& label) {
    if (label.empty()) return "--label: empty text";
    if (label.size() > kMaxLabel)
        return Format("--label: longer than %d characters", static_cast<int>(kMaxLabel));
    for (char c : label) {
        if (c < 0x20 || c > 0x7E)
            return "--label: the text has a character that is not printable ASCII";
    }
    return "";
}

// Returns "" on success or the first error found; fields set before an error stay set. A later
// occurrence of an option overrides an earlier one.
std::string ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            continue;
        }
        if (arg == "--no-reference") {
            options->no_reference = true;
            continue;
        }
        if (arg == "--version") {
            options->version = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        // Only arguments starting with "--" are split, at the first '='. "--label=a=b" gives
        // "a=b", while "-x=1" stays whole and is rejected as unknown.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        // The options that take a value. Any other argument, including a stray positional one, is
        // an unknown option.
        const char* const valued[] = {"--runs",   "--warmup", "--kernels", "--regions", "--json",
                                      "--markdown", "--images", "--html", "--compare",
                                      "--csv",    "--label", "--seed", "--order"};
        bool known = false;
        for (const char* name : valued) known = known || arg == name;
        // The message quotes the argument as given, "=value" included.
        if (!known) return "unknown option '" + std::string(argv[i]) + "' (see --help)";
        if (!has_value) {
            if (i + 1 >= argc) return arg + ": missing value";
            // The next argument is taken as the value even if it starts with "--", so "--json
            // --csv" writes JSON to a file named "--csv".
            value = argv[++i];
        }
        std::string error;
        if (arg == "--runs") {
            if (!ParseCount(value, 1, &options->runs))
                return "--runs: '" + value + "' is not a positive integer";
            options->runs_given = true;
        } else if (arg == "--warmup") {
            if (!ParseCount(value, 0, &options->warmup))
                return "--warmup: '" + value + "' is not a non-negative integer";
            options->warmup_given = true;
        } else if (arg == "--seed") {
            int seed = 0;
            // ParseCount's nine-digit limit is what bounds the seed to 999999999.
            if (!ParseCount(value, 0, &seed))
                return "--seed: '" + value + "' is not a whole number from 0 to 999999999";
            options->seed = static_cast<uint32_t>(seed);
            options->seed_given = true;
        } else if (arg == "--order") {
            if (value != "interleaved" && value != "sequential")
                return "--order: '" + value + "' is neither interleaved nor sequential";
            options->interleaved = value == "interleaved";
        } else if (arg == "--kernels") {
            // A list error is held in `error` and returned after the chain, at the end of this
            // iteration.
            error = ParseList(arg, value, kKernelNames, kKernelCount, options->kernels);
        } else if (arg == "--regions") {
            error = ParseList(arg, value, kRegionNames, kRegionCount, options->regions);
        } else if (arg == "--label") {
            error = CheckLabel(value);
            // The label is stored even when CheckLabel fails; the error is returned just below.
            options->label = value;
        } else if (value.empty()) {
            return arg + ": empty path";
        } else if (arg == "--json") {
            options->json = value;
        } else if (arg == "--markdown") {
            options->markdown = value;
        } else if (arg == "--html") {
            options->html = value;
        } else if (arg == "--compare") {
            options->compare = value;
        } else if (arg == "--csv") {
            options->csv = value;
        } else {
            options->images = value;
        }
        if (!error.empty()) return error;
    }
    // The bools add up as 0 or 1 each. Only the literal "-" is compared here; CheckOutputs later
    // counts the paths that resolve to standard output.
    if ((options->json == "-") + (options->markdown == "-") + (options->html == "-") +
            (options->csv == "-") >
        1)
        return "only one of --json, --markdown, --html and --csv can be '-' (standard output)";
    // Holds references to the Options strings, not copies. --compare is included, so an output
    // cannot name the file being compared with; --images is not.
    const struct {
        const char* name;
        const std::string& path;
    } files[] = {{"--json", options->json}, {"--markdown", options->markdown},
                 {"--html", options->html}, {"--compare", options->compare},
                 {"--csv", options->csv}};
    // Compares every pair of the five entries. The match is textual only, so "r.json" and
    // "./r.json" pass this test.
    for (size_t a = 0; a < 5; ++a) {
        for (size_t b = a + 1; b < 5; ++b) {
            if (!files[a].path.empty() && files[a].path == files[b].path)
                return std::string(files[a].name) + " and " + files[b].name +
                       " name the same file '" + files[a].path + "'";
        }
    }
    return "";
}

// Examples: "out/r.json" gives "out", "r.json" gives ".", "/r.json" gives "/" (slash == 1) and
// "C:\r.json" gives "C:\" (':' before the separator).
static std::string ParentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && IsPathSeparator(trimmed.back())) trimmed.pop_back();
    size_t slash = trimmed.size();
    while (slash > 0 && !IsPathSeparator(trimmed[slash - 1])) --slash;
    if (slash == 0) return ".";
    // The root keeps its separator: "/", or a drive's root such as "C:\".
    if (slash == 1 || trimmed[slash - 2] == ':') return trimmed.substr(0, slash);
    return trimmed.substr(0, slash - 1);
}

// Creates and removes a file in `folder`: the one sure test that files can be made there.
static std::string ProbeFolder(const std::string& folder, const std::string& what) {
    // A missing folder and a path that is not a folder get separate messages.
    const PathKind kind = KindOfPath(folder);
    if (kind == kPathMissing)
        return what + ": folder '" + folder + "' does not exist";
    if (kind != kPathFolder) return what + ": '" + folder + "' is not a folder";
    const std::string error = TryCreateFileIn(folder);
    if (!error.empty())
        return what + ": cannot write in '" + folder + "': " + error;
    return "";
}

// An output goes where it points (ResolveOutput): standard output needs no check; an
// existing device, FIFO or terminal must be writable; a file to replace, or to create,
// needs a folder that exists and in which files can be made.
static std::string CheckFile(const std::string& path, const std::string& option,
                             int* on_standard_output) {
    // An empty path means the option was not given.
    if (path.empty()) return "";
    // A trailing separator marks a folder, so this is rejected before anything is resolved.
    if (path != "-" && IsPathSeparator(path.back()))
        return option + ": '" + path + "' is a folder, not a file";
    OutputTarget target;
    std::string error = ResolveOutput(path, &target);
    if (!error.empty()) return option + ": " + error;
    // Counted rather than rejected here, so CheckOutputs can refuse a second output going to
    // standard output, whatever path names it.
    if (target.way == kOutputStandard) {
        ++*on_standard_output;
        return "";
    }
    // A device, FIFO or terminal is written into, not replaced, so the target itself must be
    // writable; no folder is probed.
    if (target.way == kOutputDirect) {
        error = CanWriteInto(target.file);
        return error.empty() ? "" : option + ": cannot write '" + path + "': " + error;
    }
    // Otherwise the resolved file is replaced or created, so a folder at that path cannot be
    // written.
    if (KindOfPath(target.file) == kPathFolder)
        return option + ": '" + path + "' leads to '" + target.file + "', a folder, not a file";
    // A link: the file it resolves to is written, so its folder is the one to check.
    const std::string what =
        target.file == path ? option : option + ": '" + path + "' is a link to '" + target.file + "'";
    return ProbeFolder(ParentFolder(target.file), what);
}

// Checks the outputs in order (json, markdown, html, csv, then images) and returns the first
// error, or "". --compare is read, not written, so it is not checked here.
std::string CheckOutputs(const Options& options) {
    int on_standard_output = 0;
    std::string error = CheckFile(options.json, "--json", &on_standard_output);
    if (error.empty()) error = CheckFile(options.markdown, "--markdown", &on_standard_output);
    if (error.empty()) error = CheckFile(options.html, "--html", &on_standard_output);
    if (error.empty()) error = CheckFile(options.csv, "--csv", &on_standard_output);
    if (error.empty() && on_standard_output > 1)
        error = "only one of --json, --markdown, --html and --csv can go to standard output";
    if (error.empty() && !options.images.empty()) {
        // An existing --images path must be a folder in which files can be made; a missing one
        // needs a parent folder that can be written.
        if (KindOfPath(options.images) != kPathMissing) {
            error = ProbeFolder(options.images, "--images");
        } else {
            // Made once every check has passed (MakeImageFolder); its parent must exist.
            error = ProbeFolder(ParentFolder(options.images), "--images");
        }
    }
    return error;
}

// True when any given output resolves to standard output. A path whose resolution fails counts as
// not standard output.
bool OutputOnStandardOutput(const Options& options) {
    for (const std::string* path : {&options.json, &options.markdown, &options.html, &options.csv}) {
        OutputTarget target;
        if (!path->empty() && ResolveOutput(*path, &target).empty() &&
            target.way == kOutputStandard)
            return true;
    }
    return false;
}

// Wraps CreateFolder's error with the option name. It runs after CheckOutputs has passed.
std::string MakeImageFolder(const std::string& folder) {
    const std::string error = CreateFolder(folder);
    if (!error.empty()) return "--images: cannot create '" + folder + "': " + error;
    return "";
}
