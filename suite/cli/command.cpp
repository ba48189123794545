// What the run and merge share as commands.
#include "command.h"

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
