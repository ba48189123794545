// What the suite's test files share to run the built bench-suite and read what it wrote.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unicode_text.h"

// One run of the program: its exit code and what it printed.
struct RunResult {
    int status;
    std::string out, err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The argument quoted for the shell.
// A console text with its wrapped lines joined again: each line break and the indent after
// it become one space, so that a sentence can be found whatever the width it was wrapped at.
// A result file as another machine's of the same model would hold it: the same figures
// under another label (merge takes a byte copy for the same result twice and keeps one).
inline void CopyAsAnotherMachine(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string text = ReadFile(from);
    const std::string unlabelled = "{\"label\": null";
    const size_t at = text.find(unlabelled);
    if (at == std::string::npos) {
        ADD_FAILURE() << from << " has a label already";
        return;
    }
    text.replace(at, unlabelled.size(), "{\"label\": \"another machine\"");
    std::ofstream(to, std::ios::binary) << text;
}

// The text without its spaces and line ends: what a message holds, however the console
// wrapped it (a word wider than a line, a path say, breaks where the line ends).
inline std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') out += c;
    }
    return out;
}

inline std::string Unwrapped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
        out += ' ';
    }
    return out;
}

// Every line of `text` that is wider than 79 columns, as a terminal draws them (East Asian
// wide characters take two): a line of 80 makes the Windows console add a blank line.
inline std::vector<std::string> LinesWiderThan79(const std::string& text) {
    std::vector<std::string> wide;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (DisplayWidth(line) > 79) wide.push_back(line);
        start = end + 1;
    }
    return wide;
}

inline std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// A new empty folder under the system's temporary folder.
inline std::filesystem::path MakeTempFolder(const char* prefix = "bench-suite-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// The sorted names in a folder.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the shell command that runs the program from its own, e.g. under an emulator.
using CommandWrap = std::function<std::string(const std::string& command)>;

// Runs the built bench-suite (or another build of it, `program`) with `args` (through
// `wrap` when given), its standard output and error captured in a folder of their own, so
// that the folders a test checks hold only what the program wrote.
inline RunResult RunSuite(const std::vector<std::string>& args, const CommandWrap& wrap = nullptr,
                          const char* program = BENCH_SUITE_PATH) {
    const std::filesystem::path capture = MakeTempFolder("bench-suite-capture");
    std::string command = Quoted(program);
    for (const auto& a : args) command += " " + Quoted(a);
    if (wrap) command = wrap(command);
    command += " >" + Quoted((capture / "out").string()) + " 2>" + Quoted((capture / "err").string());
    const int raw = std::system(command.c_str());
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(capture / "out"),
                ReadFile(capture / "err")};
    std::filesystem::remove_all(capture);
    return r;
}
