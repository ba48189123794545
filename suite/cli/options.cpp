// The command line, and the checks on the output paths that run before any rendering.
#include "options.h"

#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "command.h"
#include "progress.h"
#include "run_outputs.h"
#include "system.h"
#include "unicode_text.h"

// Returns one string literal, so the pointer stays valid for the whole program and the caller
// never frees it.
const char* UsageText() {
    return "Usage: bench-suite [options]\n"
           "       bench-suite merge RESULT.json RESULT.json ... [merge options]\n"
           "Draws both regions with every kernel this processor can execute, into memory,\n"
           "with the programs' own sweep; times each render and checks its picture.\n"
           "\n"
           "  --runs N          timed runs of each program (default 5; 1 when emulated)\n"
           "  --warmup N        untimed runs before them (default 1; 0 when emulated)\n"
           "  --time-limit D    the time the whole run may take (90s, 10m, 1h): as many\n"
           "                    rounds as fit, at most --runs if given (else 30)\n"
           "  --kernels LIST    comma-separated: x87a, x87b, 3dnow-scalar, 3dnow-packed\n"
           "                    (or KernelX87A, ...); default all\n"
           "  --regions LIST    comma-separated: detail, whole (or kRegionDetail, ...);\n"
           "                    default both\n"
           "  --json FILE       write the results as JSON ('-': standard output)\n"
           "  --markdown FILE   write the table as Markdown ('-': standard output)\n"
           "  --images DIR      write each picture as a PNG, and per region the pixels\n"
           "                    where kernels of one precision differ\n"
           "  --html FILE       write an HTML report: table, charts, and the pictures as\n"
           "                    PNG files in the folder NAME-files beside it ('-': standard\n"
           "                    output, no pictures; the table goes to standard error)\n"
           "  --csv FILE        write one line per program as CSV ('-': standard output)\n"
           "  --bbcode FILE     write what the console shows as a forum post (phpBB's\n"
           "                    BBCode; '-': standard output)\n"
           "  --label TEXT      your name for the machine or the run, at the head of every\n"
           "                    output (default: the processor's name); any language\n"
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
           "  --wide            the console table with every column and the whole legend,\n"
           "                    wider than 79 columns (the files always hold everything)\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Outputs replace a file whole, through any symbolic link to the file it points\n"
           "to; a device, FIFO or terminal (/dev/stdout, NUL on Windows) is written into.\n"
           "\n"
           "merge: sets two or more saved results (--json files, from any machine and\n"
           "version) side by side; renders nothing. Prints the merged table, and writes:\n"
           "  --markdown FILE   the merged tables as Markdown\n"
           "  --html FILE       a self-contained page with a chart of every run\n"
           "  --csv FILE        one line per result and program as CSV\n"
           "  --bbcode FILE     what the console shows as a forum post (phpBB's BBCode)\n"
           "  --base LABEL|FILE the result the others are compared with (default: the\n"
           "                    first comparable one)\n"
           "  --full-paths      name each result file by its path as given, not by its\n"
           "                    base name alone\n"
           "\n"
           "Ctrl-C finishes the render under way and writes the outputs from the rounds\n"
           "done, marked interrupted; a second Ctrl-C stops at once.\n"
           "\n"
           "Exit status: 0 when every picture matches its reference, 1 when one does not\n"
           "or an output could not be written, 2 for bad options, unwritable paths, a\n"
           "base file that cannot be compared with or a time limit too short; 4 when\n"
           "interrupted with the outputs written from the rounds done; merge: 0, or 2 for\n"
           "bad input.\n";
}

// The options of a run besides its output files (Options::outputs): those that stand
// alone and those that take a value. tests/windows/check-suite.py reads both lists.
static const char* const kFlags[] = {"--help", "--no-reference", "--version", "--wide"};
// A value may follow after '=' or as the next argument. ParseOptions gives each of these its own
// branch except --images, which is the final else, so a name added here without a branch of its
// own would store its value in options->images.
static const char* const kValued[] = {"--runs",    "--warmup", "--kernels", "--regions", "--images",
                                      "--compare", "--label",  "--seed",    "--order",
                                      "--time-limit"};

// Exact, case-sensitive match against each entry in turn; the array's length comes from its
// reference type, so callers pass no count.
template <size_t N>
static bool Listed(const char* const (&names)[N], const std::string& arg) {
    for (const char* name : names) {
        if (arg == name) return true;
    }
    return false;
}

// The candidates UnknownOption measures a misspelt option against. The outputs come from a
// default-constructed Options, so every output option is listed whatever paths the command line
// has set.
std::vector<std::string> RunOptionNames() {
    std::vector<std::string> names(std::begin(kFlags), std::end(kFlags));
    names.insert(names.end(), std::begin(kValued), std::end(kValued));
    for (const Output& o : Options().outputs) names.push_back(o.option);
    return names;
}

// A whole decimal number from min upward, nothing else.
static bool ParseCount(const std::string& text, int min, int* value) {
    // At most nine digits keeps every accepted text at or below 999999999, which fits in an int,
    // so atoi below cannot overflow; a sign, spaces or an empty text are refused. Leading zeros
    // pass: "007" gives 7.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int n = std::atoi(text.c_str());
    // `min` is what separates the options: --runs passes 1, so "0" is refused, while --warmup and
    // --seed pass 0.
    if (n < min) return false;
    *value = n;
    return true;
}

// These overloads give ParseList each entry type's long name: the `kernel` field of a kernel and
// the `name` field of a region.
static const char* EntryName(const KernelName& k) { return k.kernel; }
static const char* EntryName(const RegionName& r) { return r.name; }

// Marks each name of a comma-separated list in `chosen`; names are matched against
// `count` entries by short name or full name.
template <typename Entry>
static std::string ParseList(const std::string& option, const std::string& list,
                             const Entry* entries, int count, bool* chosen) {
    // Every flag is cleared first, so a list replaces the default of everything chosen: "--kernels
    // x87a" leaves only the first kernel selected.
    for (int i = 0; i < count; ++i) chosen[i] = false;
    size_t start = 0;
    bool any = false;
    // The test is `<=` so the text after the last comma is read too. With "x87a," the second pass
    // reads an empty name, which is reported as an unknown name ''.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        int found = -1;
        for (int i = 0; i < count; ++i) {
            // Both spellings match. A name given twice, as in "x87a,x87a", sets the same flag
            // again without an error.
            if (name == entries[i].short_name || name == EntryName(entries[i])) found = i;
        }
        if (found < 0) {
            std::string known;
            // The message lists only the short names, e.g. "--regions: unknown name 'full' (known:
            // detail, whole)" when the region short names are those two.
            for (int i = 0; i < count; ++i) known += std::string(i ? ", " : "") + entries[i].short_name;
            return option + ": unknown name '" + name + "' (known: " + known + ")";
        }
        chosen[found] = true;
        any = true;
        start = end + 1;
    }
    if (!any) return option + ": empty list";
    return "";
}

// Limits the label by characters, not bytes: "é" is two UTF-8 bytes but counts once against
// kMaxLabel. The whole text is decoded before the length check, so a bad byte or control character
// is reported even in an overlong label.
std::string CheckLabel(const std::string& label) {
    if (label.empty()) return "--label: empty text";
    size_t characters = 0;
    for (size_t at = 0; at < label.size(); ++characters) {
        uint32_t ch = 0;
        const size_t length = Utf8Sequence(label, at, &ch);
        // A zero length marks bytes that are not valid UTF-8. The message gives the byte's
        // position counted from 1, and its value.
        if (length == 0)
            return Format("--label: not valid UTF-8 text (byte %d is 0x%02x)", static_cast<int>(at + 1),
                          static_cast<unsigned char>(label[at]));
        if (IsControlCharacter(ch))
            return Format("--label: the text has a control character (U+%04X)", static_cast<unsigned>(ch));
        at += length;
    }
    if (characters > kMaxLabel)
        return Format("--label: longer than %d characters", static_cast<int>(kMaxLabel));
    return "";
}

// Reads the options in the order given. It stops at the first error and returns its message, or ""
// once the options and the files they name have all been checked.
std::string ParseOptions(int argc, char** argv, Options* options) {
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Flags take no value. "-h" is recorded as "--help", so "-h --help" is reported as given
        // twice.
        if (arg == "-h" || Listed(kFlags, arg)) {
            const std::string twice = OnlyOnce(arg == "-h" ? "--help" : arg, &seen);
            if (!twice.empty()) return twice;
            if (arg == "--no-reference") {
                options->no_reference = true;
            } else if (arg == "--version") {
                options->version = true;
            } else if (arg == "--wide") {
                options->wide = true;
            } else {
                options->help = true;
            }
            continue;
        }
        Argument a = SplitArgument(arg);
        // From here the name alone is compared, so "--runs=3" and "--runs 3" take the same path.
        // argv[i] is still passed to UnknownOption, so the message quotes what was typed.
        arg = a.name;
        Output* output = FindOutput(&options->outputs, arg);
        if (!output && !Listed(kValued, arg)) return UnknownOption(argv[i], RunOptionNames());
        const std::string twice = OnlyOnce(arg, &seen);
        if (!twice.empty()) return twice;
        // For the form without '=' this moves `i` onto the value, so the loop's next pass skips
        // it.
        const std::string missing = TakeValue(argc, argv, &i, &a);
        if (!missing.empty()) return missing;
        const std::string& value = a.value;
        std::string error;
        if (arg == "--runs") {
            if (!ParseCount(value, 1, &options->runs))
                return "--runs: '" + value + "' is not a positive integer";
            // The *_given flags record that the user chose the number, so defaults applied later,
            // such as those for an emulated processor, do not override it.
            options->runs_given = true;
        } else if (arg == "--warmup") {
            if (!ParseCount(value, 0, &options->warmup))
                return "--warmup: '" + value + "' is not a non-negative integer";
            options->warmup_given = true;
        } else if (arg == "--time-limit") {
            if (!ParseDuration(value, &options->time_limit))
                return "--time-limit: '" + value + "' is not a duration such as 90s, 10m or 1h";
        } else if (arg == "--seed") {
            // The seed goes through an int because ParseCount fills one. Its nine-digit limit is
            // what bounds the seed to 999999999.
            int seed = 0;
            if (!ParseCount(value, 0, &seed))
                return "--seed: '" + value + "' is not a whole number from 0 to 999999999";
            options->seed = static_cast<uint32_t>(seed);
            options->seed_given = true;
        } else if (arg == "--order") {
            if (value != "interleaved" && value != "sequential")
                return "--order: '" + value + "' is neither interleaved nor sequential";
            options->interleaved = value == "interleaved";
        } else if (arg == "--kernels") {
            error = ParseList(arg, value, kKernelNames, kKernelCount, options->kernels);
        } else if (arg == "--regions") {
            error = ParseList(arg, value, kRegionNames, kRegionCount, options->regions);
        } else if (arg == "--label") {
            // The check runs on the converted text that is stored, not on the raw argument.
            options->label = CommandLineText(value);
            error = CheckLabel(options->label);
        } else if (value.empty()) {
            return arg + ": empty path";
        } else if (output) {
            output->path = value;
        } else if (arg == "--compare") {
            options->compare = value;
        } else {
            options->images = value;
        }
        // Set only by the --kernels, --regions and --label branches; every other failure has
        // already returned.
        if (!error.empty()) return error;
    }
    // Runs after the loop, once every output path is known.
    const std::string error = CheckOneDash(options->outputs);
    if (!error.empty()) return error;
    // No two outputs, and no output and the base --compare reads, name the same file.
    std::vector<std::pair<std::string, std::string>> files = {{"--compare", options->compare}};
    for (const Output& o : options->outputs) files.push_back({o.option, o.path});
    // The folder of the HTML page's pictures is a file name too: no output or --compare may use
    // it.
    files.push_back({"--html's folder of pictures", PageFolder(HtmlPagePath(*options))});
    return CheckFilesApart(files);
}

// The longest name of a picture --images writes: "3dnow-packed-detail.png" (a kernel
// and a region) or "3dnow-diff-detail.png" (the pixels two kernels differ in).
static std::string LongestImageName() {
    // Takes every kernel and region, not only those selected, so the name passed to the folder
    // checks does not depend on --kernels or --regions.
    std::string longest;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            const std::string name = ProgramPictureName(k, g);
            if (name.size() > longest.size()) longest = name;
            const std::string diff = DifferencePictureName(k, g);
            if (diff.size() > longest.size()) longest = diff;
        }
    }
    return longest;
}

std::string CheckOutputs(const Options& options) {
    // The output files are checked first, then the --images folder, then the page's folder. Each
    // check runs only while no error has been found, so the first failure is the one reported.
    std::string error = CheckOutputs(options.outputs);
    if (error.empty() && !options.images.empty())
        error = CheckOutputFolder(options.images, "--images", LongestImageName());
    // The HTML page's pictures go into a folder beside it (PageFolder).
    const std::string page_folder = PageFolder(HtmlPagePath(options));
    if (error.empty() && !page_folder.empty())
        error = CheckOutputFolder(page_folder, "--html", LongestImageName());
    return error;
}

// Adds the option and the folder to CreateFolder's message, e.g. "--images: cannot create 'pics':
// ...", or returns "" when the folder was made.
std::string MakeImageFolder(const std::string& folder, const std::string& option) {
    const std::string error = CreateFolder(folder);
    if (!error.empty()) return option + ": cannot create '" + folder + "': " + error;
    return "";
}
