// The HTML report: one page that Internet Explorer 5 shows (styles inline, charts of
// positioned blocks, no SVG, data URIs or script; the pictures are PNG files in a folder
// beside it) with the run's document (the machine, the settings, the table,
// the notes and, when asked for, the comparison with a saved result), dot plots of ns, core
// cycles and ticks per iteration (every run, its median and range; chart.h), and the
// pictures.
#include "chart.h"
#include "run_outputs.h"
#include "run_document.h"
#include "system.h"

// The run's marks in blue, the saved result's in orange: apart in print and for most
// colour-blind readers.
const char* const kRunColour = "#3b6fb6";
const char* const kBaseColour = "#e08a1e";

// A program's row of one measure per iteration: its median, its range and every run.
static ChartRow MeasureRow(const ProgramResult& p, Measure measure) {
    ChartRow row;
    row.median = PerIteration(p, measure);
    if (row.median <= 0) return row;
    const Summary s = MeasureSummary(p, measure);
    row.low = row.median * s.min / s.median;
    row.high = row.median * s.max / s.median;
    row.runs = SamplesPerIteration(p, measure);
    return row;
}

// One program's row of this run and, with a comparison, the saved result's row beneath.
static void AddRows(const std::string& program, ChartRow run, ChartRow base, bool with_base,
                    std::vector<ChartRow>* rows) {
    if (run.median <= 0 && (!with_base || base.median <= 0)) return;
    run.label = program;
    run.colour = kRunColour;
    run.figure = FigureText(run.median, "%.3f", "");
    run.gap_before = with_base && !rows->empty();
    rows->push_back(run);
    if (with_base && base.median > 0) {
        base.colour = kBaseColour;
        base.figure = "base " + FigureText(base.median, "%.3f", "");
        rows->push_back(base);
    }
}

static std::string RunChart(const std::string& title, const std::vector<ChartRow>& rows,
                            bool with_base, const std::string& empty) {
    std::vector<ChartLegendEntry> legend = {{kRunColour, "this run"}};
    if (with_base) legend.push_back({kBaseColour, "the saved result (--compare)"});
    return "<h3>" + Escaped(title) + "</h3>\n" + DotChart(title, rows, legend, empty);
}

std::string FormatHtml(const Report& r, const std::vector<NamedPng>& pictures, const std::string& folder_link) {
    std::string out = HtmlPageStart(
        "bench-suite: " + RunLabel(r),
        std::string(kChartStyle) + kDocumentStyle +
        ".picture { float: left; margin: 0 1em 1em 0; font-size: 0.9em; }\n");
    out += HtmlDocument(RunDocument(r, "\u2013"));

    const Comparison& c = r.comparison;
    // Per program its median, range and every run per iteration, in ns, core cycles and
    // counter ticks; the saved result's beneath it.
    std::vector<ChartRow> ns, ticks, cycles;
    for (size_t i = 0; i < r.result.programs.size(); ++i) {
        const ProgramResult& k = r.result.programs[i];
        if (!k.available) continue;
        const ProgramResult* base = nullptr;
        for (const ComparedProgram& p : c.programs) {
            if (p.run_index == i) base = &c.base.programs[p.base_index];
        }
        const ProgramResult none;
        const ProgramResult& b = base ? *base : none;
        AddRows(k.program, MeasureRow(k, kWallTime), MeasureRow(b, kWallTime), c.given, &ns);
        AddRows(k.program, MeasureRow(k, kCounterTicks), MeasureRow(b, kCounterTicks), c.given, &ticks);
        AddRows(k.program, MeasureRow(k, kCoreCycles), MeasureRow(b, kCoreCycles), c.given, &cycles);
    }
    if (!ns.empty()) {
        out += "<h2>Per iteration</h2>\n";
        out += RunChart("nanoseconds per iteration (further left is faster)", ns, c.given, "");
        if (!cycles.empty())
            out += RunChart("core clock cycles per iteration", cycles, c.given, "");
        out += RunChart("time-stamp counter ticks per iteration", ticks, c.given,
                        "no figures (no time-stamp counter)");
    }

    if (!pictures.empty()) {
        out += "<h2>Pictures</h2>\n";
        for (const NamedPng& p : pictures) {
            out += Format("<div class=\"picture\"><img width=\"%d\" height=\"%d\" alt=\"%s\" src=\"%s\"><br>",
                          kScreenWidth, kScreenHeight, Escaped(p.title).c_str(),
                          Escaped(folder_link + "/" + p.file).c_str());
            out += Escaped(p.title) + "</div>\n";
        }
    }
    return out + HtmlPageEnd();
}
