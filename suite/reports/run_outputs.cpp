// The run's output files: which format each output option writes.
#include "run_outputs.h"

#include "result_json.h"
#include "run_document.h"
#include "system.h"

std::string ProgramPictureName(int kernel, int region) {
    return std::string(kKernelNames[kernel].short_name) + "-" + kRegionNames[region].short_name + ".png";
}

std::string DifferencePictureName(int first_kernel, int region) {
    return std::string(kKernelNames[first_kernel].is_3dnow ? "3dnow" : "x87") + "-diff-" +
           kRegionNames[region].short_name + ".png";
}

std::vector<NamedPng> RunPictures(const Report& report, bool encode) {
    std::vector<NamedPng> pictures;
    for (size_t i = 0; i < report.result.programs.size(); ++i) {
        const ProgramResult& p = report.result.programs[i];
        if (p.available)
            pictures.push_back({p.program, ProgramPictureName(p.kernel, p.region),
                                encode ? EncodePng(report.pictures[i]) : ""});
    }
    for (const PairDifference& d : report.differences) {
        if (d.marked.empty()) continue;
        pictures.push_back({std::string("pixels that differ: ") + kKernelNames[d.first_kernel].short_name +
                                " vs " + kKernelNames[d.first_kernel + 1].short_name + ", " +
                                kRegionNames[d.region].short_name + (d.from_models ? " (models)" : ""),
                            DifferencePictureName(d.first_kernel, d.region), encode ? EncodePng(d.marked) : ""});
    }
    return pictures;
}

std::string HtmlPagePath(const Options& options) {
    for (const Output& o : options.outputs) {
        if (o.option == "--html") return o.path;
    }
    return "";
}

std::string PageFolder(const std::string& page) {
    OutputTarget target;
    if (page.empty() || !ResolveOutput(page, &target).empty() || target.way != kOutputReplace) return "";
    const std::string& file = target.file;
    size_t name = file.size();
    while (name > 0 && !IsPathSeparator(file[name - 1])) --name;
    // The extension: from the last dot of the name, unless the name starts there.
    const size_t dot = file.rfind('.');
    const size_t end = dot != std::string::npos && dot > name ? dot : file.size();
    return file.substr(0, end) + "-files";
}

std::string PageFolderLink(const std::string& page) {
    const std::string folder = PageFolder(page);
    size_t name = folder.size();
    while (name > 0 && !IsPathSeparator(folder[name - 1])) --name;
    // Letters, digits and "-._~" stand for themselves in a URL; every other byte (a space,
    // '%', '#', '?', a byte of UTF-8) is written as %XX.
    std::string link;
    for (size_t i = name; i < folder.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folder[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        link += plain ? std::string(1, static_cast<char>(c)) : Format("%%%02X", c);
    }
    return link;
}

namespace {

std::string FormatBBCode(const Report& report) { return BBCodeDocument(RunDocument(report, "-")); }

// The page with its pictures in the folder beside it; a page on standard output or a
// device has nothing beside it, so no pictures (--images writes them).
std::string FormatHtmlWithPictures(const Report& report) {
    const std::string page = HtmlPagePath(report.options);
    if (PageFolder(page).empty()) return FormatHtml(report, {}, "");
    return FormatHtml(report, RunPictures(report, false), PageFolderLink(page));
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
