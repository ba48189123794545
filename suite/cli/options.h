// The command line of a run: the options, their defaults and the checks on the output
// paths that run before any rendering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run_options.h"

// A label is printable text in any language: valid UTF-8 without control characters
// (on Windows converted from the code page the command line came in), at most 100
// characters.
constexpr size_t kMaxLabel = 100;
std::string CheckLabel(const std::string& label);
// Parses the command line. Returns "" or a message naming what is wrong.
std::string ParseOptions(int argc, char** argv, Options* options);
// Checks that every output file, the image folder and the HTML page's folder of pictures
// can be written, without leaving anything behind. Returns "" or a message.
std::string CheckOutputs(const Options& options);
// Creates a folder of pictures that `option` writes into if it does not exist yet.
// Returns "" or a message.
std::string MakeImageFolder(const std::string& folder, const std::string& option);
const char* UsageText();
// Every option of a run, as the parser knows it.
std::vector<std::string> RunOptionNames();
