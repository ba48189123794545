// CSV for spreadsheets and forum posts: RFC 4180 (a header line, fields quoted where they
// hold a comma, a quote or a line break, quotes doubled, CR LF line ends), in UTF-8.
#include "reporting.h"
#include "run_text.h"

std::string FormatCsv(const Report& r) {
    std::vector<std::string> header(kCsvColumns, kCsvColumns + kCsvColumnCount);
    // Every line of a run stopped by Ctrl-C says so, after which round of how many.
    header.push_back("interrupted");
    const std::string interrupted = r.record.interrupted ? InterruptedText(r.record.rounds_done, r.record.rounds_planned) : "";
    std::string out = CsvLine(header);
    for (const ProgramResult& c : r.programs) {
        std::vector<std::string> row = {RunLabel(r), ShownField(r.machine.processor),
                                        ProgramName(c.kernel, c.region),
                                        kKernelNames[c.kernel].short_name,
                                        kRegionNames[c.region].short_name,
                                        c.available ? "yes" : "no"};
        if (c.available) {
            row.push_back(std::to_string(c.iterations));
            row.push_back(CsvFigure(c.seconds.median));
            row.push_back(CsvFigure(c.seconds.min));
            row.push_back(CsvFigure(c.seconds.max));
            row.push_back(CsvFigure(c.ns_per_iteration));
            row.push_back(CsvFigure(c.ticks_per_iteration));
            row.push_back(CsvFigure(c.cycles_per_iteration));
            row.push_back(!c.compared ? "" : c.matches_reference ? "yes" : "no");
            row.push_back(CsvFigure(r.machine.core_clock.hz / 1e6));
        } else {
            row.resize(kCsvColumnCount);
        }
        row.push_back(interrupted);
        out += CsvLine(row);
    }
    return out;
}
