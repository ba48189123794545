// The pieces of a run's report that the console, Markdown, HTML and CSV outputs share.
#pragma once

#include <string>
#include <vector>

#include "report_blocks.h"
#include "run.h"


// The user's label, or the processor's name when none was given.
std::string RunLabel(const Report& r);
std::vector<std::string> HeaderLines(const Report& r);
constexpr int kColumnCount = 12;
extern const char* const kColumns[kColumnCount];
Rows ResultRows(const Report& r, const char* none);
std::vector<std::string> NoteLines(const Report& r);
extern const char* const kDifferenceTitle;
std::vector<std::vector<std::string>> DifferenceRows(const Report& r);
extern const char* const kKernelComparisonTitle;
extern const char* const kKernelRatio;
// One quotable line per pair of kernels compared on one region.
std::vector<std::string> KernelComparisonLines(const Report& r);

constexpr int kComparisonColumnCount = 13;
extern const char* const kComparisonColumns[kComparisonColumnCount];
std::vector<std::string> ComparisonLines(const Comparison& c);
std::vector<std::vector<std::string>> ComparisonRows(const Comparison& c, const char* none);
std::vector<std::string> ComparisonNotes(const Comparison& c);
// What the kernels' ratios, intervals, p and verdicts mean, and the measure and threshold
// each verdict rested on.
std::vector<std::string> KernelVerdictNotes(const Report& r);
std::string FormatComparisonTable(const Report& r);
