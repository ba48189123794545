// What the run and merge share as commands.
#include "command.h"

#include <algorithm>

#include "report_blocks.h"
#include "system.h"

Argument SplitArgument(const std::string& arg) {
    Argument a;
    a.name = arg;
    const size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
        a.value = arg.substr(eq + 1);
        a.name = arg.substr(0, eq);
        a.has_value = true;
    }
    return a;
}

std::string TakeValue(int argc, char** argv, int* i, Argument* argument) {
    if (argument->has_value) return "";
    if (*i + 1 >= argc) return argument->name + ": missing value";
    argument->value = argv[++*i];
    argument->has_value = true;
    return "";
}

// The edits that turn a into b: a character left out, added or changed, or two neighbours
// swapped, each one edit (optimal string alignment distance).
static size_t Edits(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string UnknownOption(const std::string& given, const std::vector<std::string>& known) {
    const std::string name = SplitArgument(given).name;
    // Options are typed with two dashes; one dash or none is a slip too.
    const std::string dashed = name.compare(0, 2, "--") == 0 ? name
                               : name.compare(0, 1, "-") == 0 ? "-" + name
                                                              : "--" + name;
    std::string nearest;
    size_t best = 3;
    for (const std::string& k : known) {
        const size_t edits = Edits(dashed, k);
        if (edits < best) {
            best = edits;
            nearest = k;
        }
    }
    // A short word two edits from an option is as likely another word: only one edit then.
    if (!nearest.empty() && best == 2 && dashed.size() < 7) nearest.clear();
    return "unknown option '" + ShownText(given) + "' " +
           (nearest.empty() ? std::string("(see --help)") : "(did you mean " + nearest + "?)");
}

std::string OnlyOnce(const std::string& name, std::vector<std::string>* seen) {
    if (std::find(seen->begin(), seen->end(), name) != seen->end()) return name + " given twice";
    seen->push_back(name);
    return "";
}

std::string CheckFilesApart(const std::vector<std::pair<std::string, std::string>>& files) {
    for (size_t a = 0; a < files.size(); ++a) {
        for (size_t b = a + 1; b < files.size(); ++b) {
            if (!files[a].second.empty() && files[a].second == files[b].second)
                return files[a].first + " and " + files[b].first + " name the same file '" +
                       files[a].second + "'";
        }
    }
    return "";
}

std::vector<std::string> WriteCommandOutputs(const std::vector<Output>& outputs,
                                             const std::string& console) {
    // An output on standard output keeps it to itself: the console's text goes to standard
    // error.
    (OnStandardOutput(outputs) ? WriteError : WriteOutput)(console);
    return WriteOutputs(outputs);
}
