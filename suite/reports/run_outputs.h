// The run's outputs for people and spreadsheets: the console table, Markdown, HTML and
// CSV.
#pragma once

#include <string>
#include <vector>

#include "run.h"

std::string FormatTable(const Report& report);
std::string FormatMarkdown(const Report& report);
// One line per program: label, processor, program, kernel, view, availability, the
// figures and whether the picture matched (run_csv.cpp).
std::string FormatCsv(const Report& report);
// The pictures an HTML report embeds: each program's, then the marked differences.
struct NamedPng {
    std::string title;  // what the picture shows
    std::string png;    // the encoded file
};
std::string FormatHtml(const Report& report, const std::vector<NamedPng>& pictures);
// The pictures of a run, encoded as --images writes them: each program's, then the marked
// differences.
std::vector<NamedPng> RunPictures(const Report& report);

// What the run writes for one of its output options (Options::outputs): "--json",
// "--markdown", "--html" or "--csv".
std::string FormatRunOutput(const std::string& option, const Report& report);
