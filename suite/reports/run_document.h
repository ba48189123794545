// The run's document, which the console, Markdown and HTML outputs render, and the pieces
// of it the CSV and the tests read.
#pragma once

#include <string>
#include <vector>

#include "document.h"
#include "report_blocks.h"
#include "run.h"

// The user's label, or the processor's name when none was given.
std::string RunLabel(const Report& r);
std::vector<std::string> HeaderLines(const Report& r);
// The programs' table: the figures people compare first, then those the files hold.
// `none` stands where a figure does not exist.
DocTable ResultTable(const Report& r, const char* none);
// The CSV's columns of a program, which a run's CSV and merge's begin with: who and what,
// then the figures of the programs' table that have a CSV name, then the core clock.
std::vector<std::string> CsvProgramHeader();
// Those fields of one program after its label and processor (CsvWhoFields), named as its
// result holds it (a program this version does not know has no kernel or view), the
// figures empty where it is unavailable: appended to *out as a CSV line's fields, without
// the line end (a merge writes tens of thousands).
void AppendCsvProgramFields(const ProgramResult& p, double core_hz, std::string* out);
// The same in two parts: the fields that name the program (program, kernel, view,
// available), joined, then those of its figures and the core clock, appended after a comma
// (a merge names each program once for all its lines).
std::string CsvProgramNameFields(const ProgramResult& p);
void AppendCsvFigureFields(const ProgramResult& p, double core_hz, std::string* out);
// The first two of those fields, the label and the processor, joined as in a CSV line.
std::string CsvWhoFields(const std::string& label, const std::string& processor);
// What the console's columns mean, in a few lines that point to the rest.
std::vector<std::string> LegendLines(const Report& r);
// What every column means, and the empty-kernel sweep the outside share comes from.
std::vector<std::string> NoteLines(const Report& r);
// Why a program's runs are unstable, one line each.
std::vector<std::string> UnstableLines(const Report& r);
DocTable DifferenceTable(const Report& r);
extern const char* const kKernelRatio;
// One quotable line per pair of kernels compared on one region.
std::vector<std::string> KernelComparisonLines(const Report& r);
// What the kernels' ratios, intervals, p and verdicts mean, and the measure and threshold
// each verdict rested on.
std::vector<std::string> KernelVerdictNotes(const Report& r);

std::vector<std::string> ComparisonLines(const Comparison& c);
// The run's programs against the saved result's: the deciding measure, its ratio, interval,
// p and verdict, and in the files each side's figures per iteration.
DocTable ComparisonTable(const Comparison& c, const Result& run, const char* none);
std::vector<std::string> ComparisonNotes(const Comparison& c);

// Everything people read of the run, `none` where a figure does not exist.
Document RunDocument(const Report& r, const char* none);
