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
// A picture of the run: what it shows, its file name (as --images and the HTML page's
// folder hold it) and the encoded PNG file.
struct NamedPng {
    std::string title;
    std::string file;  // "x87a-whole.png"
    std::string png;   // "" when not encoded
};
// The file names of a program's picture, "x87a-whole.png", and of the pixels a pair of
// kernels (the first of the pair and the next) differ in, "x87-diff-whole.png".
std::string ProgramPictureName(int kernel, int region);
std::string DifferencePictureName(int first_kernel, int region);
// The pictures of a run: each program's, then the marked differences; with `encode`, each
// with its PNG file as --images writes it.
std::vector<NamedPng> RunPictures(const Report& report, bool encode);

// The HTML page: its charts are positioned blocks, and it shows `pictures` as PNG files in
// the folder `folder_link` (a relative URL, beside the page) that PageFolder names.
std::string FormatHtml(const Report& report, const std::vector<NamedPng>& pictures,
                       const std::string& folder_link);
// Where --html writes the page: its path, "" when not asked for.
std::string HtmlPagePath(const Options& options);
// The folder beside an HTML page written to `page` that holds its pictures: the page's file
// (at the end of any symbolic links) without its extension, and "-files":
// "out/report.html" -> "out/report-files". "" when the page goes to standard output or a
// device, where nothing lies beside it.
std::string PageFolder(const std::string& page);
// The folder's name as the page links it: the last part of PageFolder, percent-encoded
// where a URL needs it ("my report-files" -> "my%20report-files").
std::string PageFolderLink(const std::string& page);

// What the run writes for one of its output options (Options::outputs): "--json",
// "--markdown", "--html" or "--csv".
std::string FormatRunOutput(const std::string& option, const Report& report);
