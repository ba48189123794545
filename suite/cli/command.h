// What the run and merge share as commands: an option's value from the command line, the
// check that no two files named are one, and the tail that writes the outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "outputs.h"

// One argument of a command line: "--opt=value" split in two, anything else whole.
struct Argument {
    std::string name;   // "--opt", or the whole argument
    std::string value;  // what followed the '='
    bool has_value = false;
};
Argument SplitArgument(const std::string& arg);
// The value of an option given without '=': the next argument, which `*i` moves to.
// Returns "" or "--opt: missing value".
std::string TakeValue(int argc, char** argv, int* i, Argument* argument);

// The message for an option this command does not know: "unknown option '--run' (did
// you mean --runs?)" when one of `known` is a slip of the keyboard away (a letter missing,
// added, changed or two swapped, up to two of them), else "... (see --help)".
std::string UnknownOption(const std::string& given, const std::vector<std::string>& known);
// Each option once: "--compare given twice" when `name` is in `seen`; else it is added.
std::string OnlyOnce(const std::string& name, std::vector<std::string>* seen);

// No two of `files` (each the option that names it and the path; "" for none) are the
// same file. Returns "" or "--a and --b name the same file 'F'".
std::string CheckFilesApart(const std::vector<std::pair<std::string, std::string>>& files);

// Each output asked for, formatted from the command's results.
template <typename Results>
void FormatOutputs(std::vector<Output>* outputs,
                   std::string (*format)(const std::string& option, const Results&),
                   const Results& results) {
    for (Output& o : *outputs) {
        if (!o.path.empty()) o.contents = format(o.option, results);
    }
}
// Shows `console` on standard output, or on standard error when an output goes to
// standard output, then writes every output. Returns the messages of those that could not
// be written.
std::vector<std::string> WriteCommandOutputs(const std::vector<Output>& outputs,
                                             const std::string& console);
