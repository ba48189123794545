// A saved result (the JSON file of a run, --json) as the suite reads it back: for
// --compare and for merge. Files of every earlier version are read; what they lack is left
// at its "not recorded" value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "json_reader.h"
#include "result.h"

// What every output says of a run stopped by Ctrl-C after `done` rounds of `planned`.
std::string InterruptedText(int done, int planned);

// What the suite reads of a saved result at most: a result of thousands of runs per
// program still holds less than a tenth of it.
constexpr size_t kMaxResultFileBytes = 4u << 20;

// Reads and checks a saved result. `programs` are the programs this run will time; a base
// that shares none of them is refused. Returns "" or a message naming the problem.
std::string LoadSavedResult(const std::string& path, const std::vector<std::string>& programs,
                            Result* base);
// What reading a result file needs beside the result: the file's text and its parsed
// nodes. One reader of many files (merge) keeps them from one file to the next, so that
// neither is made afresh for each.
struct ResultFileBuffers {
    std::string text;
    JsonTape tape;
};
// Reads and checks a saved result, whatever programs it has. A field of the wrong type, and
// a figure that the file's own runs contradict (a median, a per-iteration figure), are
// refused by name. Returns "" or a message. `buffers`, where given, are used and kept.
std::string LoadResultFile(const std::string& path, Result* result, ResultFileBuffers* buffers = nullptr);
