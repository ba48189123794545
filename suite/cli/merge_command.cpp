// bench-suite merge as a command: its command line, the merge, and its outputs written as
// a run writes its own.
#include "merge_command.h"

#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "document.h"
#include "merge.h"
#include "merge_views.h"
#include "options.h"
#include "outputs.h"
#include "system.h"

// The options of merge, for the nearest one to a misspelt option.
static std::vector<std::string> MergeOptionNames(const MergeOptions& options) {
    std::vector<std::string> names = {"--base", "--full-paths", "--help"};
    for (const Output& o : options.outputs) names.push_back(o.option);
    return names;
}

std::string ParseMergeOptions(int argc, char** argv, MergeOptions* options) {
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.compare(0, 2, "--") != 0) {
            if (arg.empty()) return "an empty file name";
            options->files.push_back(arg);
            continue;
        }
        Argument a = SplitArgument(arg);
        Output* output = FindOutput(&options->outputs, a.name);
        std::string* target = output ? &output->path : a.name == "--base" ? &options->base : nullptr;
        if (!target && arg != "--full-paths") return UnknownOption(argv[i], MergeOptionNames(*options));
        const std::string twice = OnlyOnce(a.name, &seen);
        if (!twice.empty()) return twice;
        if (arg == "--full-paths") {
            options->full_paths = true;
            continue;
        }
        const std::string missing = TakeValue(argc, argv, &i, &a);
        if (!missing.empty()) return missing;
        if (a.value.empty()) return a.name + ": empty value";
        *target = a.value;
    }
    if (options->files.size() < 2)
        return Format("needs two or more result files, %d given", static_cast<int>(options->files.size()));
    std::vector<std::pair<std::string, std::string>> files;
    for (const Output& o : options->outputs) files.push_back({o.option, o.path});
    const std::string error = CheckFilesApart(files);
    if (!error.empty()) return error;
    for (const Output& o : options->outputs) {
        for (const std::string& file : options->files) {
            if (!o.path.empty() && file == o.path)
                return o.option + " names the result file '" + file + "'";
        }
    }
    return "";
}

int RunMerge(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            WriteOutput(UsageText());
            return 0;
        }
    }
    MergeOptions options;
    std::string error = ParseMergeOptions(argc, argv, &options);
    // The outputs are checked before anything is read, as in a run.
    if (error.empty()) error = CheckOutputs(options.outputs);
    Merge merge;
    if (error.empty()) error = BuildMerge(options, &merge);
    if (!error.empty()) {
        WriteError(ConsoleLines("bench-suite merge: " + error + "\n"));
        return 2;
    }
    // The console first, then each output formatted while the one before it is written
    // (ForEachIndex: at once where there are threads), and let go once written, so that a
    // merge of many results holds at most two outputs at a time. The last one is written
    // while the merged results are let go.
    // An output on standard output keeps it to itself: the console's text goes to standard
    // error.
    (OnStandardOutput(options.outputs) ? WriteError : WriteOutput)(FormatMergeTable(merge));
    // The CSV last: the largest file (a line per machine and program), its writing hides
    // the letting go of the merged results.
    std::vector<const Output*> order;
    for (const Output& o : options.outputs) {
        if (!o.path.empty() && o.option != "--csv") order.push_back(&o);
    }
    for (const Output& o : options.outputs) {
        if (!o.path.empty() && o.option == "--csv") order.push_back(&o);
    }
    std::vector<std::string> errors;
    std::vector<Output> written;  // the output formatted last, to be written
    for (size_t k = 0; k <= order.size(); ++k) {
        std::vector<Output> next;
        if (k < order.size()) next = {*order[k]};
        if (written.empty() && next.empty()) continue;
        const bool last = k == order.size();
        ForEachIndexOf(2, [&](size_t part) {
            if (part == 0) {
                for (const std::string& e : WriteOutputs(written)) errors.push_back(e);
            } else if (!next.empty()) {
                next[0].contents = FormatMergeOutput(next[0].option, merge);
            } else if (last) {
                merge = Merge();
            }
        });
        written = std::move(next);
        if (!last) ReleaseFreeMemory();
    }
    for (const std::string& e : errors) WriteError(ConsoleLines("bench-suite merge: " + e + "\n"));
    return errors.empty() ? 0 : 1;
}
