// The run's output files: which format each output option writes.
#include "run_outputs.h"

#include "result_json.h"

// The pictures for the HTML report, encoded in memory: what --images writes.
std::vector<NamedPng> RunPictures(const Report& report) {
    std::vector<NamedPng> pictures;
    for (const ProgramResult& c : report.programs) {
        if (c.available) pictures.push_back({ProgramName(c.kernel, c.region), EncodePng(c.picture)});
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
};

}  // namespace

std::string FormatRunOutput(const std::string& option, const Report& report) {
    for (const RunFormat& f : kRunFormats) {
        if (option == f.option) return f.format(report);
    }
    return "";
}
