// CSV for spreadsheets and forum posts: RFC 4180 (a header line, fields quoted where they
// hold a comma, a quote or a line break, quotes doubled, CR LF line ends), in UTF-8.
#include "run_outputs.h"
#include "run_document.h"

std::string FormatCsv(const Report& r) {
    std::vector<std::string> header = CsvProgramHeader();
    // Every line of a run stopped by Ctrl-C says so, after which round of how many.
    header.push_back("interrupted");
    const std::string interrupted =
        r.record.interrupted ? InterruptedText(r.record.rounds_done, r.record.rounds_planned) : "";
    std::string out = CsvLine(header);
    const std::string who =
        CsvWhoFields(r.options.label.empty() ? r.machine.processor : r.options.label, r.machine.processor);
    for (const ProgramResult& p : r.result.programs) {
        out += who;
        out += ',';
        AppendCsvProgramFields(p, r.machine.core_clock.hz, &out);
        out += ',';
        AppendCsvField(interrupted, &out);
        out += "\r\n";
    }
    return out;
}
