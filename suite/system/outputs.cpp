// The files a command writes: checked before any work, written after it.
#include "outputs.h"

#include "system.h"

std::vector<Output> OutputList(std::initializer_list<const char*> options) {
    std::vector<Output> outputs;
    for (const char* option : options) outputs.push_back({option, "", ""});
    return outputs;
}

Output* FindOutput(std::vector<Output>* outputs, const std::string& option) {
    for (Output& o : *outputs) {
        if (o.option == option) return &o;
    }
    return nullptr;
}

std::string OptionNames(const std::vector<Output>& outputs) {
    std::string names;
    for (size_t i = 0; i < outputs.size(); ++i)
        names += (i == 0 ? "" : i + 1 == outputs.size() ? " and " : ", ") + outputs[i].option;
    return names;
}

std::string CheckOneDash(const std::vector<Output>& outputs) {
    int dashes = 0;
    for (const Output& o : outputs) dashes += o.path == "-";
    if (dashes > 1) return "only one of " + OptionNames(outputs) + " can be '-' (standard output)";
    return "";
}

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

// Creates and removes the first file a write of `file` makes, under the very name it
// gets (TemporaryFileName): the one sure test that it can be made. A name that is legal on
// its own but too long once the temporary suffix is added is so refused before any work,
// not after it.
static std::string ProbeFile(const std::string& file, const std::string& what) {
    const std::string folder = ParentFolder(file);
    const PathKind kind = KindOfPath(folder);
    if (kind == kPathMissing)
        return what + ": folder '" + folder + "' does not exist";
    if (kind != kPathFolder) return what + ": '" + folder + "' is not a folder";
    const std::string temporary = TemporaryFileName(file);
    const std::string error = TryCreateFile(temporary);
    if (!error.empty())
        return what + ": cannot write '" + file + "' (through the temporary file '" + temporary +
               "'): " + error;
    return "";
}

// An output goes where it points (ResolveOutput): standard output needs no check; an
// existing device, FIFO or terminal must be writable; a file to replace, or to create,
// needs a folder that exists and in which files can be made.
static std::string CheckFile(const std::string& path, const std::string& option,
                             int* on_standard_output) {
    if (path.empty()) return "";
    if (path != "-" && IsPathSeparator(path.back()))
        return option + ": '" + path + "' is a folder, not a file";
    OutputTarget target;
    std::string error = ResolveOutput(path, &target);
    if (!error.empty()) return option + ": " + error;
    if (target.way == kOutputStandard) {
        ++*on_standard_output;
        return "";
    }
    if (target.way == kOutputDirect) {
        error = CanWriteInto(target.file);
        return error.empty() ? "" : option + ": cannot write '" + path + "': " + error;
    }
    if (KindOfPath(target.file) == kPathFolder)
        return option + ": '" + path + "' leads to '" + target.file + "', a folder, not a file";
    // A link: the file it resolves to is written, so its folder is the one to check.
    const std::string what =
        target.file == path ? option : option + ": '" + path + "' is a link to '" + target.file + "'";
    return ProbeFile(target.file, what);
}

std::string CheckOutputs(const std::vector<Output>& outputs) {
    int on_standard_output = 0;
    for (const Output& o : outputs) {
        const std::string error = CheckFile(o.path, o.option, &on_standard_output);
        if (!error.empty()) return error;
    }
    if (on_standard_output > 1)
        return "only one of " + OptionNames(outputs) + " can go to standard output";
    return "";
}

std::string CheckOutputFolder(const std::string& folder, const std::string& option,
                              const std::string& longest_name) {
    const PathKind kind = KindOfPath(folder);
    if (kind == kPathFile) return option + ": '" + folder + "' is not a folder";
    if (kind == kPathFolder) return ProbeFile(folder + "/" + longest_name, option);
    // Made once every check has passed, before any work: its parent must exist and take a
    // file of the folder's name.
    const std::string parent = ParentFolder(folder);
    const PathKind parent_kind = KindOfPath(parent);
    if (parent_kind == kPathMissing) return option + ": folder '" + parent + "' does not exist";
    if (parent_kind != kPathFolder) return option + ": '" + parent + "' is not a folder";
    const std::string error = TryCreateFile(folder);
    return error.empty() ? "" : option + ": cannot create '" + folder + "': " + error;
}

bool OnStandardOutput(const std::vector<Output>& outputs) {
    for (const Output& o : outputs) {
        OutputTarget target;
        if (!o.path.empty() && ResolveOutput(o.path, &target).empty() &&
            target.way == kOutputStandard)
            return true;
    }
    return false;
}

std::vector<std::string> WriteOutputs(const std::vector<Output>& outputs) {
    std::vector<std::string> errors;
    for (const Output& o : outputs) {
        if (o.path.empty()) continue;
        const std::string error = WriteFileAtomically(o.path, o.contents);
        if (!error.empty()) errors.push_back(error);
    }
    return errors;
}
