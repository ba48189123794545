// The run's output files: which format each output option writes.
#include "run_outputs.h"

#include "result_json.h"
#include "run_document.h"

// The pictures for the HTML report, encoded in memory: what --images writes.
std::vector<NamedPng> RunPictures(const Report& report) {
    std::vector<NamedPng> pictures;
    for (size_t i = 0; i < report.result.programs.size(); ++i) {
        const ProgramResult& p = report.result.programs[i];
        if (p.available) pictures.push_back({p.program, EncodePng(report.pictures[i])});
    }
    for (const PairDifference& d : report.differences) {
        if (d.marked.empty()) continue;
        pictures.push_back({std::string("pixels that differ: ") + kKernelNames[d.first_kernel].short_name +
                                " vs " + kKernelNames[d.first_kernel + 1].short_name + ", " +
                                kRegionNames[d.region].short_name + (d.from_models ? " (models)" : ""),
                            EncodePng(d.marked)});
    }
    return pictures;
}

namespace {

std::string FormatBBCode(const Report& report) { return BBCodeDocument(RunDocument(report, "-")); }

std::string FormatHtmlWithPictures(const Report& report) {
    return FormatHtml(report, RunPictures(report));
}

// Each output option of a run (Options::outputs) and its format.
struct RunFormat {
    const char* option;
    std::string (*format)(const Report&);
};
const RunFormat kRunFormats[] = {
    {"--json", FormatJson},
    {"--markdown", FormatMarkdown},
    {"--html", FormatHtmlWithPictures},
    {"--csv", FormatCsv},
    {"--bbcode", FormatBBCode},
};

}  // namespace

std::string FormatRunOutput(const std::string& option, const Report& report) {
    for (const RunFormat& f : kRunFormats) {
        if (option == f.option) return f.format(report);
    }
    return "";
}
