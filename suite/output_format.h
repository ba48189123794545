// The pieces of the table that the plain, Markdown and HTML outputs share.
#pragma once

#include <string>
#include <vector>

#include "run.h"


// The user's label, or the processor's name when none was given.
std::string RunLabel(const Report& r);
std::vector<std::string> HeaderLines(const Report& r);
constexpr int kColumnCount = 11;
extern const char* const kColumns[kColumnCount];
std::vector<std::vector<std::string>> Rows(const Report& r, const char* none);
std::vector<std::string> NoteLines(const Report& r);
extern const char* const kDifferenceTitle;
std::vector<std::vector<std::string>> DifferenceRows(const Report& r);
extern const char* const kKernelComparisonTitle;
extern const char* const kKernelRatio;
// One quotable line per pair of kernels compared on one region.
std::vector<std::string> KernelComparisonLines(const Report& r);

constexpr int kComparisonColumnCount = 10;
extern const char* const kComparisonColumns[kComparisonColumnCount];
std::vector<std::string> ComparisonLines(const Comparison& c);
std::vector<std::vector<std::string>> ComparisonRows(const Comparison& c, const char* none);
std::vector<std::string> ComparisonNotes(const Comparison& c);
// What the ratio (described by `ratio`), the interval, p and the verdicts mean.
std::vector<std::string> VerdictNotes(const std::string& ratio, double threshold);
std::string FormatComparisonTable(const Report& r);

// Text made safe for HTML: & < > " as entities (html.cpp).
std::string Escaped(const std::string& text);

// CSV (csv.cpp): RFC 4180 quoting, CR LF line ends, plain ASCII.
std::string CsvField(const std::string& text);
std::string CsvLine(const std::vector<std::string>& fields);
std::string CsvFigure(double value);
constexpr int kCsvColumnCount = 13;
extern const char* const kCsvColumns[kCsvColumnCount];
