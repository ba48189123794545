// The files a command writes, one list for a run and for merge: each output is the option
// that asked for it, where it goes and what it holds. One check before any work, one write
// loop after it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct Output {
    std::string option;    // "--json"
    std::string path;      // where it goes, "-" for standard output; "" when not asked for
    std::string contents;  // what it holds, once the command has its results
};

// The outputs of a command, none asked for yet: one per option, in the order they are
// checked and written.
std::vector<Output> OutputList(std::initializer_list<const char*> options);
// The output that `option` names, or null.
Output* FindOutput(std::vector<Output>* outputs, const std::string& option);
// "--json, --markdown, --html and --csv".
std::string OptionNames(const std::vector<Output>& outputs);

// At most one output named '-'. Returns "" or a message.
std::string CheckOneDash(const std::vector<Output>& outputs);
// Every output asked for can be written where it points (ResolveOutput) without leaving
// anything behind, and at most one goes to standard output. Returns "" or a message.
std::string CheckOutputs(const std::vector<Output>& outputs);
// A folder `option` writes files into: it exists and a file of the longest name written
// there can be made in it (with its temporary suffix), or it does not exist yet and can
// be made. Returns "" or a message.
std::string CheckOutputFolder(const std::string& folder, const std::string& option,
                              const std::string& longest_name);
// True when an output asked for goes to standard output: the console table then goes to
// standard error.
bool OnStandardOutput(const std::vector<Output>& outputs);
// Writes every output asked for (WriteFileAtomically). Returns the messages of those that
// could not be written.
std::vector<std::string> WriteOutputs(const std::vector<Output>& outputs);
