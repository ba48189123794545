// bench-suite merge's views of the merged model (merge.cpp): the console table, Markdown,
// HTML with a chart of every run, and CSV. Per machine its figures, its own kernel speed-ups,
// and its ratios against the base; set-apart figures in parentheses with the reason.
#include "merge_views.h"

#include <algorithm>

#include "catalogue.h"
#include "chart.h"
#include "document.h"
#include "report_blocks.h"
#include "run_document.h"
#include "stats.h"
#include "system.h"

namespace {

// The speed-ups a machine shows against itself, per view: the picture's time with the
// first kernel over its time with the second; named second over first ("x87b/x87a"), so
// that above 1 the kernel named first is faster.
struct SpeedUp {
    int first, second;  // kernel indices
    const char* name;
};
const SpeedUp kSpeedUps[] = {
    {0, 1, "x87b/x87a"}, {0, 2, "scalar/x87a"}, {0, 3, "packed/x87a"}, {2, 3, "packed/scalar"}};

// A comparable machine's speed-up for one view, or 0 where a kernel is missing or apart.
double SpeedUpOf(const Merge& merge, const MergedMachine& m, const SpeedUp& s, int region) {
    if (!m.apart.empty()) return 0;
    const int a = ProgramIndex(merge, ProgramName(s.first, region));
    const int b = ProgramIndex(merge, ProgramName(s.second, region));
    if (a < 0 || b < 0) return 0;
    const Cell& first = m.cells[static_cast<size_t>(a)];
    const Cell& second = m.cells[static_cast<size_t>(b)];
    if (!first.present || !second.present || !first.apart.empty() || !second.apart.empty()) return 0;
    return first.seconds / second.seconds;
}


// Four or five significant digits in fixed notation, so a cell stays narrow.
std::string Digits(double value, const char* none) {
    if (value <= 0) return none;
    return Format(value >= 1000 ? "%.0f" : value >= 100 ? "%.1f" : value >= 10 ? "%.2f" : "%.3f", value);
}

// Half the range of the samples as a share of the median: "+-0.4%".
std::string Spread(double median, double min, double max, const char* plus_minus) {
    if (median <= 0) return "";
    return plus_minus + Format("%.1f%%", 50.0 * (max - min) / median);
}

// A program's name without "bench-"; a file may name programs this version does not know.
std::string ShortProgram(const std::string& program) {
    return ShownField(program.compare(0, 6, "bench-") == 0 ? program.substr(6) : program);
}

// The text fields of a result as every view shows them (ShownField): the result read from
// a file keeps them as they came.
struct ShownResult {
    std::string label, processor, cpuid, os, file, suite_version, kernels, apart;
};
ShownResult Shown(const MergedMachine& m) {
    const SavedResult& r = m.result;
    return {ShownField(m.label), ShownField(r.processor), ShownField(r.cpuid), ShownField(r.os),
            ShownField(m.file), ShownField(r.suite_version), ShownField(r.kernels),
            ShownField(m.apart)};
}

// A file without a rate comes from a machine without a counter or from an older version.
std::string MegaHertz(double hz) { return hz > 0 ? Format("%.1f MHz", hz / 1e6) : "not recorded"; }

// What a machine is: processor, counter, system, and where its figures come from.
std::vector<std::string> MachineLines(const MergedMachine& m, bool is_base) {
    const ShownResult r = Shown(m);
    std::vector<std::string> lines;
    lines.push_back(r.label + (is_base ? " (the base)" : ""));
    lines.push_back("processor: " + r.processor);
    lines.push_back((r.cpuid.empty() ? std::string("CPUID signature not recorded") : "CPUID " + r.cpuid) +
                    "; counter rate " + MegaHertz(m.result.tsc_hz) + "; core clock " +
                    MegaHertz(m.result.core_hz));
    lines.push_back("system: " + (r.os.empty() ? std::string("not recorded") : r.os));
    lines.push_back("file: " + r.file + "; suite " +
                    (r.suite_version.empty() ? std::string("version not recorded") : r.suite_version) +
                    "; " + (r.kernels.empty() ? std::string("kernels not recorded") : r.kernels + " kernels"));
    if (m.result.interrupted)
        lines.push_back(InterruptedText(m.result.rounds_done, m.result.rounds_planned));
    if (!m.apart.empty()) lines.push_back("SET APART: " + r.apart);
    return lines;
}

// Every set-apart figure, per program, with its reason.
std::vector<std::string> ApartLines(const Merge& merge) {
    std::vector<std::string> lines;
    for (const MergedMachine& m : merge.machines) {
        if (!m.apart.empty()) {
            lines.push_back(m.name + " " + Shown(m).label + ": " + Shown(m).apart);
            continue;
        }
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            if (!m.cells[p].apart.empty())
                lines.push_back(m.name + " " + Shown(m).label + ", " + ShownField(merge.programs[p]) +
                                ": " + m.cells[p].apart);
        }
    }
    return lines;
}

const char* const kSpeedUpNote =
    "speed-ups: how many times faster the kernel named first draws the view's picture than "
    "the kernel named second (x87b/x87a = x87a's time / x87b's); above 1 the kernel named "
    "first is faster. They cancel the clock: what each kernel brings on that processor.";
// What the ratios against the base and their verdicts mean (CompareProgram), and what each
// machine's verdicts rested on: the measure and threshold its comparison with the base used.
std::string RatioNote(const Merge& merge) {
    std::string decided;
    for (const MergedMachine& m : merge.machines) {
        std::vector<std::pair<std::string, std::string>> programs;
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            if (!m.cells[p].verdict.empty())
                programs.push_back({ShortProgram(merge.programs[p]), m.cells[p].compared.decided});
        }
        if (programs.empty()) continue;
        decided += " " + m.name + ":";
        // One sentence per machine: its lines joined, the single line without its lead.
        const std::vector<std::string> lines = DecisionLines(programs);
        if (lines.size() == 1) {
            decided += lines[0].substr(lines[0].find(':') + 1) + ".";
        } else {
            for (size_t i = 1; i < lines.size(); ++i) decided += lines[i].substr(1);
        }
    }
    return Format("ratio: ns per iteration on the machine / on the base (below 1: faster than "
                  "the base); faster or slower only where the Mann-Whitney test of the two "
                  "results' runs rejects at the %g %% level and the %g %% interval of the ratio "
                  "lies wholly beyond the threshold from 1, otherwise within noise; no test for "
                  "a result without its runs' samples.",
                  100 * kTestLevel, 100 * (1 - kTestLevel)) +
           Format(" As --compare does, the test and the interval use the runs' core cycles where "
                  "both results have them, with a threshold of %g %%, else their processor time "
                  "where both have it, else their wall time, with a threshold of %g %%.",
                  100 * kBetweenRunsCyclesThreshold, 100 * kBetweenRunsThreshold) +
           " Measure and threshold of the verdicts:" + decided;
}

// The results of runs stopped by Ctrl-C: "M2 label: INTERRUPTED: stopped in round 3 of 5; ...".
std::vector<std::string> InterruptedLines(const Merge& merge) {
    std::vector<std::string> lines;
    for (const MergedMachine& m : merge.machines) {
        if (m.result.interrupted)
            lines.push_back(m.name + " " + Shown(m).label + ": " +
                            InterruptedText(m.result.rounds_done, m.result.rounds_planned));
    }
    return lines;
}

// The machines whose every program moved alike against the base: "M2: every program ...".
std::vector<std::string> ShiftLines(const Merge& merge) {
    std::vector<std::string> lines;
    for (const MergedMachine& m : merge.machines) {
        if (!m.common_shift.empty()) lines.push_back(m.name + ": " + m.common_shift);
    }
    return lines;
}
const char* const kTicksNote =
    "cycles per iteration: core clock cycles, from the clock a chain of dependent adds "
    "measured around each run (results of earlier versions have none); the figure to compare "
    "between processors. ticks per iteration: time-stamp counter ticks; clock cycles where "
    "the counter runs at the core clock (K6-2, K6-III, Athlon). The spread is half the range "
    "of the runs over the median (ticks: the seconds' range at the counter's rate).";

// What a figure table shows per iteration.
enum PerIteration { kNs, kTicks, kCycles };

// A cell's figure per iteration and the range of its runs; 0 where it has none.
void CellFigure(const Cell& c, PerIteration what, double* value, double* low, double* high) {
    *value = what == kCycles ? c.cycles : what == kTicks ? c.ticks : c.ns;
    *low = what == kCycles ? c.cycles_min : what == kTicks ? c.ticks_min : c.ns_min;
    *high = what == kCycles ? c.cycles_max : what == kTicks ? c.ticks_max : c.ns_max;
}

// The console's machines per table: six columns of figures, verdicts or spreads (each at
// most eight characters wide) beside the program's name fit 80 columns.
constexpr size_t kMachinesPerConsoleTable = 6;

// Rows whose first cell names the row and whose other cells are one machine's each, the
// first row the header: as tables of at most kMachinesPerConsoleTable machines, for the
// console alone (the files set one machine to a row).
void AddMachineColumns(Document* doc, const Rows& rows) {
    size_t machines = 0;
    for (const auto& row : rows) machines = std::max(machines, row.size() - 1);
    for (size_t first = 0; first < machines || first == 0; first += kMachinesPerConsoleTable) {
        DocTable t;
        t.columns.push_back({rows[0][0], 'l', kEverywhere});
        for (size_t i = first; i < first + kMachinesPerConsoleTable && i + 1 < rows[0].size(); ++i)
            t.columns.push_back({rows[0][i + 1], 'r', kEverywhere});
        for (size_t r = 1; r < rows.size(); ++r) {
            std::vector<std::string> cells = {rows[r][0]};
            for (size_t i = first; i < first + kMachinesPerConsoleTable && i + 1 < rows[r].size(); ++i)
                cells.push_back(rows[r][i + 1]);
            cells.resize(t.columns.size());
            t.rows.push_back(cells);
        }
        AddTable(doc, t, kOnConsole);
        if (machines == 0) break;
    }
}

// Console: programs as rows, machines as columns (M1, M2, ...), the spread under each
// figure. A set-apart machine's column and a set-apart figure are in parentheses.
Rows ConsoleFigureRows(const Merge& merge, PerIteration what) {
    Rows rows;
    std::vector<std::string> header = {"program"};
    for (const MergedMachine& m : merge.machines) header.push_back(m.apart.empty() ? m.name : "(" + m.name + ")");
    rows.push_back(header);
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        std::vector<std::string> figures = {ShortProgram(merge.programs[p])}, spreads = {""};
        for (const MergedMachine& m : merge.machines) {
            const Cell& c = m.cells[p];
            double value, low, high;
            CellFigure(c, what, &value, &low, &high);
            std::string figure = c.present ? Digits(value, "-") : "";
            std::string spread = c.present && value > 0 ? Spread(value, low, high, "+-") : "";
            if (c.present && (!m.apart.empty() || !c.apart.empty())) figure = "(" + figure + ")";
            figures.push_back(figure);
            spreads.push_back(spread);
        }
        rows.push_back(figures);
        rows.push_back(spreads);
    }
    return rows;
}

std::string ShortVerdict(const std::string& verdict) {
    return verdict == "within noise" ? "noise" : verdict.substr(0, 8);
}

// The files' tables, one row per machine: names and words left-aligned, a figure table's
// figures, from its third column, right-aligned.
void AddFilesColumns(DocTable* t, const std::vector<std::string>& headers, char align) {
    for (const std::string& h : headers) t->columns.push_back({h, align, kInFiles});
}

DocTable MachineTable(const Merge& merge) {
    DocTable t;
    AddFilesColumns(&t, {"", "label", "processor", "counter", "core clock", "system", "file", "suite", "comparable"},
                    'l');
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        const MergedMachine& m = merge.machines[i];
        const ShownResult r = Shown(m);
        std::string suite = r.suite_version.empty() ? "version not recorded" : r.suite_version;
        if (!r.kernels.empty()) suite += ", " + r.kernels + " kernels";
        t.rows.push_back({m.name, r.label + (i == merge.base ? " (base)" : ""),
                          r.processor + (r.cpuid.empty() || r.cpuid == r.processor ? "" : " (" + r.cpuid + ")"),
                          MegaHertz(m.result.tsc_hz), MegaHertz(m.result.core_hz), r.os.empty() ? "not recorded" : r.os, r.file, suite,
                          m.apart.empty() ? "yes" : "no: " + r.apart});
    }
    return t;
}

DocTable FigureTable(const Merge& merge, PerIteration what, const char* plus_minus, const char* none) {
    DocTable t;
    AddFilesColumns(&t, {"", "label"}, 'l');
    for (const std::string& p : merge.programs) AddFilesColumns(&t, {ShortProgram(p)}, 'r');
    for (const MergedMachine& m : merge.machines) {
        std::vector<std::string> row = {m.name, Shown(m).label};
        for (const Cell& c : m.cells) {
            if (!c.present) {
                row.push_back("");
                continue;
            }
            double value, low, high;
            CellFigure(c, what, &value, &low, &high);
            std::string text = Digits(value, none);
            if (value > 0) text += " " + Spread(value, low, high, plus_minus);
            if (!m.apart.empty() || !c.apart.empty()) text = "(" + text + ")";
            row.push_back(text);
        }
        t.rows.push_back(row);
    }
    return t;
}

// The speed-ups that at least one comparable machine has, per machine.
DocTable SpeedUpTable(const Merge& merge, const char* none) {
    DocTable t;
    AddFilesColumns(&t, {"", "label"}, 'l');
    for (const MergedMachine& m : merge.machines) {
        if (m.apart.empty()) t.rows.push_back({m.name, Shown(m).label});
    }
    for (int g = 0; g < kRegionCount; ++g) {
        for (const SpeedUp& s : kSpeedUps) {
            std::vector<std::string> column;
            bool any = false;
            for (const MergedMachine& m : merge.machines) {
                if (!m.apart.empty()) continue;
                const double v = SpeedUpOf(merge, m, s, g);
                any = any || v > 0;
                column.push_back(FigureText(v, "%.3f", none));
            }
            if (!any) continue;
            AddFilesColumns(&t, {std::string(kRegionNames[g].short_name) + " " + s.name}, 'r');
            for (size_t r = 0; r < t.rows.size(); ++r) t.rows[r].push_back(column[r]);
        }
    }
    return t;
}

DocTable RatioTable(const Merge& merge, const char* none) {
    DocTable t;
    AddFilesColumns(&t, {"", "label"}, 'l');
    for (const std::string& p : merge.programs) AddFilesColumns(&t, {ShortProgram(p)}, 'r');
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        const MergedMachine& m = merge.machines[i];
        if (i == merge.base || !m.apart.empty()) continue;
        std::vector<std::string> row = {m.name, Shown(m).label};
        for (const Cell& c : m.cells) {
            std::string text = FigureText(c.ns_ratio, "%.3f", none);
            if (!c.verdict.empty()) text += " " + c.verdict;
            // The verdict rests on processor time or core cycles: its ratio, where it may differ.
            if (!c.verdict.empty() && c.compared.measure != kWallTime)
                text += Format(" (%s %.3f)", MeasureName(c.compared.measure), c.compared.test.ratio);
            if (c.ticks_ratio > 0) text += Format(" (ticks %.3f)", c.ticks_ratio);
            if (c.cycles_ratio > 0) text += Format(" (cycles/iter %.3f)", c.cycles_ratio);
            row.push_back(text);
        }
        t.rows.push_back(row);
    }
    return t;
}

// ---- HTML ----

// One colour per machine, told apart in print and by most colour-blind readers.
const char* const kPalette[] = {"#3b6fb6", "#e08a1e", "#3a9a4a", "#c8424a",
                                "#8a5cc2", "#8c6d3f", "#d96fb4", "#5f9ea0"};
constexpr int kPaletteSize = 8;

// Whether every comparable machine that timed program `p` measured its core cycles: then
// the chart shows cycles for it, else ticks.
bool ChartsCycles(const Merge& merge, size_t p) {
    bool any = false;
    for (const MergedMachine& m : merge.machines) {
        const Cell& c = m.cells[p];
        if (!m.apart.empty() || !c.present || !c.apart.empty()) continue;
        if (c.cycles <= 0) return false;
        any = true;
    }
    return any;
}

// Each run of a cell per iteration in `what` (cycles or ticks): the saved cycles of each
// run, or each run's seconds at the rate of the median's ticks (as the cell's range).
std::vector<double> CellRuns(const Cell& c, PerIteration what) {
    const SavedProgram& p = c.saved;
    std::vector<double> runs;
    if (what == kCycles) {
        for (double s : p.cycle_samples) runs.push_back(s / static_cast<double>(p.iterations));
    } else if (p.median > 0) {
        for (double s : p.samples) runs.push_back(c.ticks * s / p.median);
    }
    return runs;
}

// A dot plot (chart.h): per program one row per comparable machine that has a figure for
// it, in the machine's colour: every run, the median and the range. A program is charted
// in core cycles where every such machine measured them, else in ticks, and its label then
// says "(ticks)".
std::string GroupedChart(const Merge& merge) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        if (merge.machines[i].apart.empty()) shown.push_back(i);
    }
    std::vector<ChartRow> rows;
    bool any_ticks = false;
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        const PerIteration unit = ChartsCycles(merge, p) ? kCycles : kTicks;
        bool first = true;
        for (size_t k = 0; k < shown.size(); ++k) {
            const MergedMachine& m = merge.machines[shown[k]];
            const Cell& c = m.cells[p];
            ChartRow row;
            CellFigure(c, unit, &row.median, &row.low, &row.high);
            if (!c.present || !c.apart.empty() || row.median <= 0) continue;
            row.label = first ? ShortProgram(merge.programs[p]) + (unit == kTicks ? " (ticks)" : "") : "";
            row.figure = m.name + " " + Digits(row.median, "");
            row.colour = kPalette[k % kPaletteSize];
            row.runs = CellRuns(c, unit);
            row.gap_before = first && !rows.empty();
            rows.push_back(row);
            any_ticks = any_ticks || unit == kTicks;
            first = false;
        }
    }
    std::vector<ChartLegendEntry> legend;
    for (size_t k = 0; k < shown.size(); ++k) {
        const MergedMachine& m = merge.machines[shown[k]];
        legend.push_back({kPalette[k % kPaletteSize], m.name + " " + Shown(m).label});
    }
    std::string out = "<h2>Cycles per iteration</h2>\n";
    if (any_ticks)
        out += "<p>Programs marked (ticks) are charted in time-stamp counter ticks: not every "
               "machine that timed them measured core cycles.</p>\n";
    return out + DotChart("cycles per iteration per program and machine", rows, legend,
                          "no figures (no core clock measured, no time-stamp counter)");
}

// The machines' table within a window 1,024 pixels wide: a file name, a label or a
// version without spaces may break anywhere, but keeps a width of its own that a few words
// fit; the other columns break between words only.
std::string MachineTableStyle(const DocTable& t) {
    std::string style = ".machines table { font-size: 0.9em; }\n";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const std::string& h = t.columns[i].header;
        const int width = h == "file" ? 9 : h == "label" ? 6 : h == "suite" ? 6 : 0;
        if (width > 0)
            style += Format(".machines td:nth-child(%d) { overflow-wrap: anywhere; min-width: %dem; }\n",
                            static_cast<int>(i + 1), width);
    }
    return style;
}

// The machines that are compared (not set apart), in file order.
std::vector<const MergedMachine*> ComparedMachines(const Merge& merge) {
    std::vector<const MergedMachine*> compared;
    for (const MergedMachine& m : merge.machines) {
        if (m.apart.empty()) compared.push_back(&m);
    }
    return compared;
}

// Console: the speed-ups that at least one comparable machine has, machines as columns.
Rows ConsoleSpeedUpRows(const Merge& merge) {
    Rows rows;
    std::vector<std::string> header = {"view and kernels"};
    for (const MergedMachine* m : ComparedMachines(merge)) header.push_back(m->name);
    rows.push_back(header);
    for (int g = 0; g < kRegionCount; ++g) {
        for (const SpeedUp& s : kSpeedUps) {
            std::vector<std::string> row = {std::string(kRegionNames[g].short_name) + " " + s.name};
            bool any = false;
            for (const MergedMachine* m : ComparedMachines(merge)) {
                const double v = SpeedUpOf(merge, *m, s, g);
                any = any || v > 0;
                row.push_back(FigureText(v, "%.3f", "-"));
            }
            if (any) rows.push_back(row);
        }
    }
    return rows;
}

// Console: each program's ratio against the base per machine, its verdict under it, and
// under a verdict on core cycles or processor time the ratio it rested on, in parentheses
// to stay as narrow as the ratio (the note names the measure).
Rows ConsoleRatioRows(const Merge& merge) {
    Rows rows;
    std::vector<std::string> header = {"program"};
    for (const MergedMachine* m : ComparedMachines(merge)) {
        if (m != &merge.machines[merge.base]) header.push_back(m->name);
    }
    rows.push_back(header);
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        std::vector<std::string> ratios = {ShortProgram(merge.programs[p])}, verdicts = {""}, tested = {""};
        bool any = false, any_tested = false;
        for (const MergedMachine* m : ComparedMachines(merge)) {
            if (m == &merge.machines[merge.base]) continue;
            const Cell& c = m->cells[p];
            any = any || c.ns_ratio > 0;
            ratios.push_back(FigureText(c.ns_ratio, "%.3f", "-"));
            verdicts.push_back(ShortVerdict(c.verdict));
            const bool other = !c.verdict.empty() && c.compared.measure != kWallTime;
            tested.push_back(other ? Format("(%.3f)", c.compared.test.ratio) : "");
            any_tested = any_tested || other;
        }
        if (!any) continue;
        rows.push_back(ratios);
        rows.push_back(verdicts);
        if (any_tested) rows.push_back(tested);
    }
    return rows;
}

// Merge's document: the machines, the figures per iteration, the speed-ups, the ratios
// against the base and what is set apart. The console sets the machines side by side in
// columns, six to a table, each figure's spread under it; the files set one machine to a
// row. `chart` is the HTML page's chart, which only the page shows.
Document MergeDocument(const Merge& merge, const std::string& chart) {
    const char* dash = "\u2013";
    Document doc;
    int comparable = 0;
    for (const MergedMachine& m : merge.machines) comparable += m.apart.empty();
    AddLines(&doc, {std::string("bench-suite ") + kSuiteVersion +
                    Format(" merge: %d results, %d comparable; the base is ",
                           static_cast<int>(merge.machines.size()), comparable) +
                    merge.machines[merge.base].name});

    std::vector<std::string> machines = {""};
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        const MergedMachine& m = merge.machines[i];
        const std::vector<std::string> lines = MachineLines(m, i == merge.base);
        for (size_t l = 0; l < lines.size(); ++l)
            machines.push_back((l == 0 ? Format("%-5s", m.name.c_str()) : std::string(5, ' ')) + lines[l]);
    }
    AddLines(&doc, machines, kOnConsole);
    AddHeading(&doc, "machines", kInFiles);
    DocTable machine_table = MachineTable(merge);
    machine_table.html_class = "machines";
    AddTable(&doc, machine_table, kInFiles);
    AddLines(&doc, InterruptedLines(merge), kInFiles);
    AddHtml(&doc, chart);

    const struct {
        PerIteration what;
        const char* name;
    } figures[] = {{kCycles, "cycles"}, {kTicks, "ticks"}, {kNs, "ns"}};
    for (const auto& f : figures) {
        AddHeading(&doc, std::string(f.name) + " per iteration (median; +- half the range over the median)",
                   kOnConsole);
        AddMachineColumns(&doc, ConsoleFigureRows(merge, f.what));
        AddHeading(&doc, std::string(f.name) + " per iteration (median \u00b1 half the range over the median)",
                   kInFiles);
        AddTable(&doc, FigureTable(merge, f.what, "\u00b1", dash), kInFiles);
    }
    AddLines(&doc, {kTicksNote});
    AddHtml(&doc, "<p>Set-apart results are not charted.</p>\n");

    AddHeading(&doc, "speed-ups on each machine");
    AddMachineColumns(&doc, ConsoleSpeedUpRows(merge));
    AddTable(&doc, SpeedUpTable(merge, dash), kInFiles);
    AddLines(&doc, {kSpeedUpNote});

    AddHeading(&doc, "against the base " + merge.machines[merge.base].name +
                         ": ns per iteration, machine / base, and the verdict");
    AddMachineColumns(&doc, ConsoleRatioRows(merge));
    AddTable(&doc, RatioTable(merge, dash), kInFiles);
    AddLines(&doc, {RatioNote(merge) + " noise: within noise. In parentheses under a verdict on core "
                    "cycles or processor time, the ratio of that measure, on which the verdict rests. "
                    "Programs without a ratio (not on the base, or set apart) are left out."},
             kOnConsole);
    AddLines(&doc, {RatioNote(merge)}, kInFiles);
    AddLines(&doc, ShiftLines(merge));

    const std::vector<std::string> apart = ApartLines(merge);
    if (!apart.empty()) {
        AddHeading(&doc, "set apart, shown in parentheses and left out of every ratio:");
        AddList(&doc, apart);
    }
    return doc;
}

std::string FormatMergeMarkdown(const Merge& merge) { return MarkdownDocument(MergeDocument(merge, "")); }

std::string FormatMergeHtml(const Merge& merge) {
    return HtmlPageStart(std::string("bench-suite ") + kSuiteVersion + " merge",
                         std::string(kChartStyle) + kDocumentStyle + MachineTableStyle(MachineTable(merge))) +
           HtmlDocument(MergeDocument(merge, GroupedChart(merge))) + HtmlPageEnd();
}
std::string FormatMergeCsv(const Merge& merge) {
    std::vector<std::string> header = CsvProgramHeader();
    const char* const more[] = {"file", "counter_mhz", "system", "suite_version", "kernels",
                                "comparable", "set_apart_reason", "base", "ns_min", "ns_max",
                                "ns_ratio_to_base", "ticks_ratio_to_base", "cycles_ratio_to_base", "verdict",
                                "tested_measure", "tested_ratio", "interval_low",
                                "interval_high", "p_value", "interrupted"};
    header.insert(header.end(), more, more + sizeof more / sizeof more[0]);
    std::string out = CsvLine(header);
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        const MergedMachine& m = merge.machines[i];
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            const Cell& c = m.cells[p];
            if (!c.present) continue;
            const SavedProgram* b = nullptr;
            for (const SavedProgram& q : m.result.programs) {
                if (q.program == merge.programs[p]) b = &q;
            }
            const ShownResult r = Shown(m);
            const std::string apart = !m.apart.empty() ? r.apart : c.apart;
            const ComparedProgram* t = c.verdict.empty() ? nullptr : &c.compared;
            // The program's figures as the run that saved it shows them in its own CSV.
            ProgramResult figures;
            figures.available = true;
            figures.iterations = c.iterations;
            figures.seconds.median = b->median;
            figures.seconds.min = b->min;
            figures.seconds.max = b->max;
            figures.ns_per_iteration = c.ns;
            figures.ticks_per_iteration = c.ticks;
            figures.cycles_per_iteration = c.cycles;
            figures.compared = c.picture_matches >= 0;
            figures.matches_reference = c.picture_matches > 0;
            std::vector<std::string> row =
                CsvProgramCells(m.label, m.result.processor, merge.programs[p], figures, m.result.core_hz);
            const std::vector<std::string> rest = {
                r.file, m.result.tsc_hz > 0 ? Format("%.1f", m.result.tsc_hz / 1e6) : "",
                r.os, r.suite_version, r.kernels,
                apart.empty() ? "yes" : "no", apart, i == merge.base ? "yes" : "no",
                CsvFigure(c.ns_min), CsvFigure(c.ns_max), CsvFigure(c.ns_ratio),
                CsvFigure(c.ticks_ratio), CsvFigure(c.cycles_ratio), c.verdict,
                // What the verdict rests on, as --compare states it.
                t ? MeasureName(t->measure) : "",
                t ? CsvFigure(t->test.ratio) : "", t ? CsvFigure(t->test.low) : "",
                t ? CsvFigure(t->test.high) : "", t ? CsvFigure(t->test.p) : "",
                m.result.interrupted ? InterruptedText(m.result.rounds_done, m.result.rounds_planned) : ""};
            row.insert(row.end(), rest.begin(), rest.end());
            out += CsvLine(row);
        }
    }
    return out;
}


// Each output option of merge (MergeOptions::outputs) and its format.
struct MergeFormat {
    const char* option;
    std::string (*format)(const Merge&);
};
const MergeFormat kMergeFormats[] = {
    {"--markdown", FormatMergeMarkdown},
    {"--html", FormatMergeHtml},
    {"--csv", FormatMergeCsv},
};

}  // namespace

std::string FormatMergeTable(const Merge& merge) { return ConsoleDocument(MergeDocument(merge, ""), false); }

std::string FormatMergeOutput(const std::string& option, const Merge& merge) {
    for (const MergeFormat& f : kMergeFormats) {
        if (option == f.option) return f.format(merge);
    }
    return "";
}
