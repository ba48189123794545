// bench-suite merge's views of the merged model (merge.cpp): the console table, Markdown,
// HTML with a chart of every run, and CSV. Per machine its figures, its own kernel speed-ups,
// and its ratios against the base; set-apart figures in parentheses with the reason. Each
// table is built once (MergeTable); the console sets its machines side by side, the files
// one machine to a row. More results than the console sets side by side are a collection:
// the console shows the processor models ranked and the base's standing, the files add
// them, and the page draws dot plots by processor model (dot_plot.h) instead of the chart
// and the tables of every machine.
#include "merge_views.h"

#include <algorithm>
#include <utility>

#include "catalogue.h"
#include "chart.h"
#include "dot_plot.h"
#include "document.h"
#include "report_blocks.h"
#include "run_document.h"
#include "stats.h"
#include "system.h"
#include "unicode_text.h"

namespace {

// The speed-ups a machine shows against itself, per view: the picture drawn with the
// kernel `other` against the same picture drawn with `base`; named other over base
// ("x87b/x87a"), so that above 1 the kernel named first is faster.
struct KernelPair {
    int base, other;  // kernel indices
    const char* name;
};
const KernelPair kSpeedUps[] = {
    {0, 1, "x87b/x87a"}, {0, 2, "scalar/x87a"}, {0, 3, "packed/x87a"}, {2, 3, "packed/scalar"}};

// Four or five significant digits in fixed notation, so a cell stays narrow.
std::string Digits(double value, const char* none) {
    if (value <= 0) return none;
    return FormatNumber(value >= 1000 ? "%.0f" : value >= 100 ? "%.1f" : value >= 10 ? "%.2f" : "%.3f", value);
}

// Half the range of the runs of `measure` as a share of their median: "0.4%". None where
// the file holds no runs of that measure, only their median (the ticks of earlier
// versions); an early file's wall time has the min and max it states.
std::string SpreadText(const ProgramResult& p, Measure measure) {
    const std::vector<double>& samples = p.samples[measure];
    if (samples.empty() && measure != kWallTime) return "";
    // The median, min and max alone (MeasureSummary would also find the MAD): every cell of
    // a merge's tables has one.
    const Summary s = samples.empty() ? MeasureSummary(p, measure) : MedianAndRange(samples);
    if (!(s.median > 0)) return "";
    std::string text = FormatNumber("%.1f", 50.0 * (s.max - s.min) / s.median);
    text += '%';
    return text;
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
    const Result& r = m.result;
    return {ShownField(m.label), ShownField(r.processor), ShownField(r.cpuid), ShownField(r.os),
            ShownField(m.file), ShownField(r.suite_version), ShownField(r.kernels),
            ShownField(m.apart)};
}

// A file without a rate comes from a machine without a counter or from an older version.
std::string MegaHertz(double hz) { return hz > 0 ? FormatNumber("%.1f", hz / 1e6) + " MHz" : "not recorded"; }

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
            lines.push_back(m.name + " " + ShownField(m.label) + ": " + ShownField(m.apart));
            continue;
        }
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            if (!m.cells[p].apart.empty())
                lines.push_back(m.name + " " + ShownField(m.label) + ", " + ShownField(merge.programs[p]) +
                                ": " + m.cells[p].apart);
        }
    }
    return lines;
}

// A program of machine `m` (an index into Merge::programs) whose figures can be compared:
// timed, and neither the machine nor the program set apart; else null.
const ProgramResult* ComparableProgram(const MergedMachine& m, int program) {
    if (program < 0 || !m.apart.empty() || !m.cells[static_cast<size_t>(program)].apart.empty()) return nullptr;
    return MergedProgramOf(m, static_cast<size_t>(program));
}

// One speed-up of one machine on one view, and the measure it is on; 0 where a kernel is
// missing or set apart.
struct MachineSpeedUp {
    double value = 0;
    Measure measure = kWallTime;
};
// How many times as fast the kernel named first (`other`) draws the view's picture as the
// one named second (`base`), on the measure that decides between the two programs (DecidingMeasure): the
// medians of whole pictures, as a run compares its kernels, since two kernels may need a
// few iterations more or fewer for the same picture.
// `base_program` and `other_program` are the two kernels' programs on the view (indices
// into Merge::programs, -1 where no result has one).
MachineSpeedUp SpeedUpOf(const MergedMachine& m, int base_program, int other_program) {
    MachineSpeedUp s;
    const ProgramResult* base = ComparableProgram(m, base_program);
    const ProgramResult* other = ComparableProgram(m, other_program);
    if (!base || !other) return s;
    s.measure = DecidingMeasureOf(*base, *other);
    s.value = SpeedUp(*base, *other, s.measure);
    return s;
}

// What each measure's word in a table's cell (MeasureWord) stands for.
const char* const kMeasureWordsNote = "measure: cycles: core cycles; cpu: processor time; wall: wall time.";

std::string ShortVerdict(const std::string& verdict) { return verdict == "within noise" ? "noise" : verdict; }

// ---- The tables, each built once ----

// Where a figure does not exist (the console's; the files show an en dash).
const char* const kNoFigure = "-";

// What each row of a table holds per machine: the figure itself first, then what goes with
// it (its spread, the verdict, the measure), each in a cell of its own.
struct TablePart {
    const char* header;        // the files' column after the row's own; "" for the figure
    const char* console_lead;  // before each of its cells on the console: "+-" for a spread
};

// One of merge's tables, built once for every output: per row (a program, or two kernels
// on one view) and per machine shown, one cell per part, each one figure or word ("" none).
// The console sets the machines side by side (AddConsoleTables), the files one machine to
// a row (AddFilesTable).
struct MergeTable {
    const char* row_header = "program";  // the console's first column
    std::vector<TablePart> parts;
    std::vector<size_t> machines;        // the machines shown, indices into Merge::machines
    std::vector<std::string> rows;       // each row's name: "x87a-detail", "whole x87b/x87a"
    // [row][machine shown * parts + part]: one list per row, not one per cell (a
    // collection's tables have tens of thousands of cells).
    std::vector<std::vector<std::string>> cells;
    // The measure of every comparing figure where they agree ("core cycles"), for the
    // heading; "" where there is none. `mixed`: they differ, and a part names each one.
    std::string measure;
    bool mixed = false;
};

// The cell of row `row`, machine shown `k` and part `part`.
const std::string& Cell(const MergeTable& t, size_t row, size_t k, size_t part) {
    return t.cells[row][k * t.parts.size() + part];
}

// Whether a part of a row has a cell on any machine; the figure itself always shows.
bool PartUsed(const MergeTable& t, size_t row, size_t part) {
    if (part == 0) return true;
    for (size_t k = 0; k < t.machines.size(); ++k) {
        if (!Cell(t, row, k, part).empty()) return true;
    }
    return false;
}

// Where every comparing figure of `t` is on one measure, the heading names it and the part
// `part` that names each one's measure is emptied; where they differ, that part stays.
void NameCommonMeasure(MergeTable* t, size_t part, const std::vector<Measure>& used) {
    for (Measure m : used) t->mixed = t->mixed || m != used.front();
    if (t->mixed) return;
    if (!used.empty()) t->measure = MeasureName(used.front());
    for (auto& row : t->cells) {
        for (size_t k = 0; k < t->machines.size(); ++k) row[k * t->parts.size() + part].clear();
    }
}

// A figure and its spread per program and machine, per iteration on `measure`: the median
// of the runs and half their range over it. Set-apart figures are in parentheses.
MergeTable FigureTable(const Merge& merge, Measure measure) {
    MergeTable t;
    t.parts = {{"", ""}, {"\u00b1", "+-"}};
    const size_t n = merge.machines.size();
    for (size_t i = 0; i < n; ++i) t.machines.push_back(i);
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        t.rows.push_back(ShortProgram(merge.programs[p]));
        t.cells.emplace_back(n * t.parts.size());
    }
    // Each machine's cells on its own, on every processor.
    ForEachIndexOf(n, [&merge, measure, &t](size_t i) {
        const MergedMachine& m = merge.machines[i];
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            const ProgramResult* q = MergedProgramOf(m, p);
            if (!q) continue;
            std::string figure = Digits(PerIteration(*q, measure), kNoFigure);
            if (!m.apart.empty() || !m.cells[p].apart.empty()) figure = "(" + figure + ")";
            t.cells[p][2 * i] = std::move(figure);
            t.cells[p][2 * i + 1] = SpreadText(*q, measure);
        }
    });
    return t;
}

// The machines that are compared (not set apart), in file order, but for `except`
// (merge.machines.size(): none).
std::vector<size_t> ComparedMachines(const Merge& merge, size_t except) {
    std::vector<size_t> compared;
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        if (merge.machines[i].apart.empty() && i != except) compared.push_back(i);
    }
    return compared;
}

// The speed-ups of every comparable machine, per view and pair of kernels that at least
// one of them has, each with the measure it is on.
MergeTable SpeedUpTable(const Merge& merge) {
    MergeTable t;
    t.row_header = "view and kernels";
    t.parts = {{"", ""}, {"measure", ""}};
    t.machines = ComparedMachines(merge, merge.machines.size());
    // Every view and pair of kernels, each machine's cells made on its own; a row that no
    // machine has a speed-up on is left out after.
    const size_t pairs = sizeof kSpeedUps / sizeof kSpeedUps[0], rows = kRegionCount * pairs;
    const size_t k = t.machines.size();
    std::vector<std::vector<std::string>> cells(rows, std::vector<std::string>(2 * k));
    std::vector<std::vector<MachineSpeedUp>> speed_ups(rows, std::vector<MachineSpeedUp>(k));
    std::vector<int> base_program(rows), other_program(rows);
    for (size_t r = 0; r < rows; ++r) {
        const int region = static_cast<int>(r / pairs);
        base_program[r] = ProgramIndex(merge, ProgramName(kSpeedUps[r % pairs].base, region));
        other_program[r] = ProgramIndex(merge, ProgramName(kSpeedUps[r % pairs].other, region));
    }
    ForEachIndexOf(k, [&](size_t j) {
        for (size_t r = 0; r < rows; ++r) {
            const MachineSpeedUp s = SpeedUpOf(merge.machines[t.machines[j]], base_program[r], other_program[r]);
            speed_ups[r][j] = s;
            cells[r][2 * j] = s.value <= 0 ? kNoFigure : FormatNumber("%.3f", s.value);
            if (s.value > 0) cells[r][2 * j + 1] = MeasureWord(s.measure);
        }
    });
    std::vector<Measure> used;
    for (size_t r = 0; r < rows; ++r) {
        bool any = false;
        for (const MachineSpeedUp& s : speed_ups[r]) {
            if (s.value <= 0) continue;
            any = true;
            used.push_back(s.measure);
        }
        if (!any) continue;
        t.rows.push_back(std::string(kRegionNames[r / pairs].short_name) + " " + kSpeedUps[r % pairs].name);
        t.cells.push_back(std::move(cells[r]));
    }
    NameCommonMeasure(&t, 1, used);
    return t;
}

// Each comparable machine's programs against the base (CompareProgram): the ratio of the
// medians per iteration on the measure that decided, the verdict, and that measure where
// the machines' comparisons do not share one. Programs no machine compared are left out.
MergeTable RatioTable(const Merge& merge) {
    MergeTable t;
    t.parts = {{"", ""}, {"verdict", ""}, {"measure", ""}};
    t.machines = ComparedMachines(merge, merge.base);
    const size_t k = t.machines.size();
    std::vector<std::vector<std::string>> cells(merge.programs.size(), std::vector<std::string>(3 * k));
    ForEachIndexOf(k, [&](size_t j) {
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            const MergeCell& c = merge.machines[t.machines[j]].cells[p];
            if (!c.compared) {
                cells[p][3 * j] = kNoFigure;
                continue;
            }
            cells[p][3 * j] = FigureText(c.comparison.test.ratio, "%.3f", kNoFigure);
            cells[p][3 * j + 1] = ShortVerdict(c.comparison.test.verdict);
            cells[p][3 * j + 2] = MeasureWord(c.comparison.deciding.measure);
        }
    });
    std::vector<Measure> used;
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        bool any = false;
        for (size_t i : t.machines) {
            const MergeCell& c = merge.machines[i].cells[p];
            if (!c.compared) continue;
            any = true;
            used.push_back(c.comparison.deciding.measure);
        }
        if (!any) continue;
        t.rows.push_back(ShortProgram(merge.programs[p]));
        t.cells.push_back(std::move(cells[p]));
    }
    NameCommonMeasure(&t, 2, used);
    return t;
}

// ---- Laying a table out ----

// The console's machines per table: six columns of figures, verdicts or spreads (each at
// most eight characters wide) beside the row's name fit 80 columns.
constexpr size_t kMachinesPerConsoleTable = 6;

// The console: the machines side by side, kMachinesPerConsoleTable to a table, a set-apart
// one's name in parentheses; each row's figure with what goes with it on lines under it.
void AddConsoleTables(Document* doc, const Merge& merge, const MergeTable& t) {
    for (size_t first = 0; first == 0 || first < t.machines.size(); first += kMachinesPerConsoleTable) {
        const size_t end = std::min(first + kMachinesPerConsoleTable, t.machines.size());
        DocTable table;
        table.columns.push_back({t.row_header, 'l', kEverywhere});
        for (size_t k = first; k < end; ++k) {
            const MergedMachine& m = merge.machines[t.machines[k]];
            table.columns.push_back({m.apart.empty() ? m.name : "(" + m.name + ")", 'r', kEverywhere});
        }
        for (size_t r = 0; r < t.rows.size(); ++r) {
            for (size_t part = 0; part < t.parts.size(); ++part) {
                if (!PartUsed(t, r, part)) continue;
                std::vector<std::string> row = {part == 0 ? t.rows[r] : ""};
                for (size_t k = first; k < end; ++k) {
                    const std::string& cell = Cell(t, r, k, part);
                    row.push_back(cell.empty() ? cell : t.parts[part].console_lead + cell);
                }
                table.rows.push_back(std::move(row));
            }
        }
        AddTable(doc, std::move(table), kOnConsole);
    }
}

// The files: one machine to a row, by its name and label; a column per row of the table
// and part of it, headed by the row's name for the figure and by the part's for the rest.
// The cells are moved into the document's table (tens of thousands in a collection).
void AddFilesTable(Document* doc, const Merge& merge, MergeTable* table_cells) {
    MergeTable& t = *table_cells;
    DocTable table;
    table.columns = {{"", 'l', kInFiles}, {"label", 'l', kInFiles}};
    // Which parts of each row have a column, found once.
    std::vector<std::vector<char>> used(t.rows.size(), std::vector<char>(t.parts.size()));
    for (size_t r = 0; r < t.rows.size(); ++r) {
        for (size_t part = 0; part < t.parts.size(); ++part) {
            used[r][part] = PartUsed(t, r, part);
            if (used[r][part]) table.columns.push_back({part == 0 ? t.rows[r] : t.parts[part].header, 'r', kInFiles});
        }
    }
    table.rows.resize(t.machines.size());
    const size_t columns = table.columns.size();
    ForEachIndexOf(t.machines.size(), [&](size_t k) {
        const MergedMachine& m = merge.machines[t.machines[k]];
        std::vector<std::string>& row = table.rows[k];
        row.reserve(columns);
        row.push_back(m.name);
        row.push_back(ShownField(m.label));
        for (size_t r = 0; r < t.rows.size(); ++r) {
            for (size_t part = 0; part < t.parts.size(); ++part) {
                std::string& cell = t.cells[r][k * t.parts.size() + part];
                if (used[r][part]) row.push_back(cell == kNoFigure ? std::string("\u2013") : std::move(cell));
            }
        }
    });
    AddTable(doc, std::move(table), kInFiles);
}

// Both layouts of one table, in the document's order; its cells are moved into the files'.
void AddMergeTable(Document* doc, const Merge& merge, MergeTable* t) {
    // Many results are not set side by side on the console (CollectionConsole).
    if (merge.machines.size() <= kMachinesPerConsoleTable) AddConsoleTables(doc, merge, *t);
    AddFilesTable(doc, merge, t);
}

// ---- Notes ----

const char* const kFigureNote =
    "cycles per iteration: core clock cycles, from the clock a chain of dependent adds "
    "measured around each run (results of earlier versions have none); the figure to compare "
    "between processors. ticks per iteration: time-stamp counter ticks; clock cycles where "
    "the counter runs at the core clock (K6-2, K6-III, Athlon). The spread is half the range "
    "of the runs over the median; none where a file holds only the median (the ticks of "
    "earlier versions).";

// What the speed-ups mean, and what their measures' words stand for where they differ.
std::string SpeedUpNote(const MergeTable& t) {
    return std::string("speed-ups: how many times as fast the kernel named first draws the view's "
                       "picture as the kernel named second (x87b/x87a = x87a's median for the whole "
                       "picture / x87b's), on the measure that decides between the two, as a run "
                       "compares its kernels: core cycles where both have their runs' core cycles, "
                       "else processor time, else wall time. Above 1 the kernel named first is "
                       "faster. They cancel the clock: what each kernel brings on that processor.") +
           (t.mixed ? std::string(" ") + kMeasureWordsNote : "");
}

bool IsCollection(const Merge& merge);

// What the ratios against the base and their verdicts mean (CompareProgram), and what each
// machine's verdicts rested on: the measure and threshold its comparison with the base used.
std::string RatioNote(const Merge& merge, const MergeTable& t) {
    // One sentence per machine: its lines joined, the single line without its lead. Many
    // results share a few such sentences: each is given once, with the machines it
    // concerns (the first few by name, the rest by their count).
    // Each machine's sentence on its own ("" for a machine without a comparison).
    // A machine whose every program is decided in the words of the machine before it has
    // that one's sentence (most of a collection): it is marked, not made again.
    std::vector<std::string> sentence_of(merge.machines.size()), short_names;
    std::vector<char> as_before(merge.machines.size(), 0);
    for (const std::string& program : merge.programs) short_names.push_back(ShortProgram(program));
    auto same_words = [&merge](const MergedMachine& a, const MergedMachine& b) {
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            const MergeCell &x = a.cells[p], &y = b.cells[p];
            if (x.compared != y.compared || (x.compared && !SameDecided(x.comparison, y.comparison))) return false;
        }
        return true;
    };
    ForEachIndexOf(merge.machines.size(), [&](size_t i) {
        const MergedMachine& m = merge.machines[i];
        if (i > 0 && same_words(merge.machines[i - 1], m)) {
            as_before[i] = 1;
            return;
        }
        std::vector<std::pair<std::string, std::string>> programs;
        for (size_t p = 0; p < merge.programs.size(); ++p) {
            if (m.cells[p].compared) programs.push_back({short_names[p], ComparedDecided(m.cells[p].comparison)});
        }
        if (programs.empty()) return;
        const std::vector<std::string> lines = DecisionLines(programs);
        if (lines.size() == 1) {
            sentence_of[i] = lines[0].substr(lines[0].find(':') + 1) + ".";
        } else {
            for (size_t l = 1; l < lines.size(); ++l) sentence_of[i] += lines[l].substr(1);
        }
    });
    std::vector<std::string> sentences;
    std::vector<std::vector<std::string>> names;
    size_t made = 0, at = 0;  // the machine whose sentence holds, and where that stands
    for (size_t i = 0; i < merge.machines.size(); ++i) {
        const MergedMachine& m = merge.machines[i];
        const bool again = as_before[i] != 0;
        if (!again) made = i;
        const std::string& sentence = sentence_of[made];
        if (sentence.empty()) continue;
        if (!again || !IsCollection(merge)) at = 0;
        while (at < sentences.size() && sentences[at] != sentence) ++at;
        if (at == sentences.size() || !IsCollection(merge)) {
            at = sentences.size();
            sentences.push_back(sentence);
            names.push_back({});
        }
        names[at].push_back(m.name);
    }
    const size_t kNamed = 5;
    std::string decided;
    for (size_t k = 0; k < sentences.size(); ++k) {
        std::string who;
        for (size_t i = 0; i < names[k].size() && i < kNamed; ++i)
            who += (i == 0 ? "" : i + 1 == names[k].size() ? " and " : ", ") + names[k][i];
        if (names[k].size() > kNamed) who += " and " + std::to_string(names[k].size() - kNamed) + " more";
        decided += " " + who + ":" + sentences[k];
    }
    // Format writes at most 511 characters: the note goes in pieces.
    return std::string("ratio: the machine's median per iteration / the base's, on the measure that "
                       "decided the verdict, as --compare decides it: the runs' core cycles where both "
                       "results have them, else their processor time where both have it, else their "
                       "wall time; below 1 the machine took fewer cycles or less time per iteration "
                       "than the base. ") +
           Format("faster or slower only where the Mann-Whitney test of the two results' runs rejects "
                  "at the %g %% level and the %g %% interval of the ratio lies wholly beyond the "
                  "threshold from 1 (%g %% on core cycles, %g %% on processor or wall time), otherwise "
                  "within noise (noise); ",
                  100 * kTestLevel, 100 * (1 - kTestLevel), 100 * kBetweenRunsCyclesThreshold,
                  100 * kBetweenRunsThreshold) +
           "no test for a result without its runs' samples, whose ratio is then that of the "
           "medians of wall time its file states. Programs without a ratio (not on the base, or "
           "set apart) are left out." +
           (t.mixed ? std::string(" ") + kMeasureWordsNote : "") + " Measure and threshold of the verdicts:" + decided;
}

// The results of runs stopped by Ctrl-C: "M2 label: INTERRUPTED: stopped in round 3 of 5; ...".
std::vector<std::string> InterruptedLines(const Merge& merge) {
    std::vector<std::string> lines;
    for (const MergedMachine& m : merge.machines) {
        if (m.result.interrupted)
            lines.push_back(m.name + " " + ShownField(m.label) + ": " +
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

// The files' tables, one row per machine: names and words left-aligned.
void AddFilesColumns(DocTable* t, const std::vector<std::string>& headers, char align) {
    for (const std::string& h : headers) t->columns.push_back({h, align, kInFiles});
}

// The machines' table without its rows: its columns.
DocTable MachineColumns() {
    DocTable t;
    AddFilesColumns(&t, {"", "label", "processor", "counter", "core clock", "system", "file", "suite", "comparable"},
                    'l');
    return t;
}

DocTable MachineTable(const Merge& merge) {
    DocTable t = MachineColumns();
    t.rows.resize(merge.machines.size());
    ForEachIndexOf(merge.machines.size(), [&merge, &t](size_t i) {
        const MergedMachine& m = merge.machines[i];
        ShownResult r = Shown(m);
        std::string suite = r.suite_version.empty() ? "version not recorded" : std::move(r.suite_version);
        if (!r.kernels.empty()) suite += ", " + r.kernels + " kernels";
        if (i == merge.base) r.label += " (base)";
        if (!r.cpuid.empty() && r.cpuid != r.processor) r.processor += " (" + r.cpuid + ")";
        // Each cell moved into the row, not copied (a collection has a row per result).
        std::vector<std::string>& row = t.rows[i];
        row.reserve(9);
        row.push_back(m.name);
        row.push_back(std::move(r.label));
        row.push_back(std::move(r.processor));
        row.push_back(MegaHertz(m.result.tsc_hz));
        row.push_back(MegaHertz(m.result.core_hz));
        row.push_back(r.os.empty() ? std::string("not recorded") : std::move(r.os));
        row.push_back(std::move(r.file));
        row.push_back(std::move(suite));
        row.push_back(m.apart.empty() ? std::string("yes") : "no: " + r.apart);
    });
    return t;
}


// ---- HTML ----

// One colour per machine, told apart in print and by most colour-blind readers.
const char* const kPalette[] = {"#3b6fb6", "#e08a1e", "#3a9a4a", "#c8424a",
                                "#8a5cc2", "#8c6d3f", "#d96fb4", "#5f9ea0"};
constexpr int kPaletteSize = 8;

// The measure program `p` is charted on: core cycles where every comparable machine that
// timed it has its runs' core cycles, else the counter's ticks.
Measure ChartMeasure(const Merge& merge, size_t p) {
    bool any = false;
    for (const MergedMachine& m : merge.machines) {
        const ProgramResult* q = ComparableProgram(m, static_cast<int>(p));
        if (!q) continue;
        if (q->samples[kCoreCycles].empty()) return kCounterTicks;
        any = true;
    }
    return any ? kCoreCycles : kCounterTicks;
}

// A dot plot (chart.h): per program one row per comparable machine that has a figure for
// it, in the machine's colour: every run, the median and the range, per iteration on the
// program's measure (ChartMeasure). A program charted in ticks says "(ticks)"; a file that
// states only the median of its ticks gives the median alone.
std::string GroupedChart(const Merge& merge) {
    const std::vector<size_t> shown = ComparedMachines(merge, merge.machines.size());
    std::vector<ChartRow> rows;
    bool any_ticks = false;
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        const Measure measure = ChartMeasure(merge, p);
        bool first = true;
        for (size_t k = 0; k < shown.size(); ++k) {
            const MergedMachine& m = merge.machines[shown[k]];
            const ProgramResult* q = ComparableProgram(m, static_cast<int>(p));
            if (!q || PerIteration(*q, measure) <= 0) continue;
            ChartRow row;
            row.median = PerIteration(*q, measure);
            row.runs = SamplesPerIteration(*q, measure);
            row.label = first ? ShortProgram(merge.programs[p]) + (measure == kCounterTicks ? " (ticks)" : "") : "";
            row.figure = m.name + " " + Digits(row.median, "");
            row.colour = kPalette[k % kPaletteSize];
            row.gap_before = first && !rows.empty();
            rows.push_back(row);
            any_ticks = any_ticks || measure == kCounterTicks;
            first = false;
        }
    }
    std::vector<ChartLegendEntry> legend;
    for (size_t k = 0; k < shown.size(); ++k) {
        const MergedMachine& m = merge.machines[shown[k]];
        legend.push_back({kPalette[k % kPaletteSize], m.name + " " + ShownField(m.label)});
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

// ---- Many results: processor models ranked, and the base's standing ----

// More results than the console sets side by side make a collection: the console shows the
// processor models ranked and the base's standing instead of every machine.
bool IsCollection(const Merge& merge) { return merge.machines.size() > kMachinesPerConsoleTable; }

// Shown text (valid UTF-8) in at most `columns` terminal columns: cut, with "..." at its
// end, where it is wider.
std::string FittedText(const std::string& text, size_t columns) {
    if (DisplayWidth(text) <= columns) return text;
    size_t used = 0, at = 0;
    while (at < text.size()) {
        uint32_t ch = 0;
        const size_t n = Utf8Sequence(text, at, &ch);
        const size_t w = n ? static_cast<size_t>(CharacterWidth(ch)) : 1;
        if (used + w + 3 > columns) break;
        used += w;
        at += n ? n : 1;
    }
    return text.substr(0, at) + "...";
}

// What a list ranks, in words.
const char* ListWords(Measure measure) {
    return measure == kCoreCycles ? "core cycles per iteration" : "ns of wall time per iteration";
}

// A group's spread: half the range of its results' figures over their median.
std::string GroupSpread(const ModelGroup& g) {
    return g.median > 0 ? FormatNumber("%.1f", 50.0 * (g.high - g.low) / g.median) + "%" : std::string();
}

// One line per file merged as an earlier one, naming both.
std::vector<std::string> DuplicateLines(const Merge& merge, size_t most) {
    std::vector<std::string> lines;
    for (const Duplicate& d : merge.duplicates) {
        if (lines.size() == most) {
            lines.push_back(Format("and %d more files that hold an earlier file's result (listed in the files)",
                                   static_cast<int>(merge.duplicates.size() - most)));
            break;
        }
        lines.push_back("'" + ShownField(d.dropped) + "' holds the same result as '" + ShownField(d.kept) +
                        "' (same machine, same samples): merged once.");
    }
    return lines;
}

// The machine as its standing names it: "M17 85.12".
std::string NamedFigure(const Merge& merge, const ProgramRanking& r, size_t i) {
    return merge.machines[i].name + " " + Digits(r.figure[i], kNoFigure);
}

// The base's standing on every program's list: its rank, its percentile and the results
// closest to it, with the measure where some lists lack core cycles.
DocTable StandingTable(const Merge& merge, Reach reach) {
    DocTable t;
    bool any_time = false;
    for (const ProgramRanking& r : merge.by_time) any_time = any_time || r.base_rank > 0;
    t.columns = {{"program", 'l', reach}, {"rank", 'r', reach}, {"percentile", 'r', reach}};
    if (any_time) t.columns.push_back({"measure", 'l', reach});
    t.columns.push_back({"base", 'r', reach});
    t.columns.push_back({"closest", 'l', reach});
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        const ProgramRanking& r = merge.by_cycles[p].base_rank > 0 ? merge.by_cycles[p] : merge.by_time[p];
        if (r.base_rank == 0) continue;
        std::string closest;
        for (size_t i : r.closest) closest += (closest.empty() ? "" : ", ") + NamedFigure(merge, r, i);
        std::vector<std::string> row = {ShortProgram(merge.programs[p]),
                                        Format("%d of %d", static_cast<int>(r.base_rank), static_cast<int>(r.order.size())),
                                        FormatNumber("%.1f", r.base_percentile)};
        if (any_time) row.push_back(r.measure == kCoreCycles ? "cycles" : "wall");
        row.push_back(Digits(r.figure[merge.base], kNoFigure));
        row.push_back(closest.empty() ? kNoFigure : closest);
        t.rows.push_back(std::move(row));
    }
    return t;
}

const char* const kStandingNote =
    "rank 1 is the fastest; percentile: the share of the others on the list that the base is "
    "faster than; closest: the results nearest the base.";

// The console's ranking on one view: the processor models as rows, fastest first by the
// mean of their medians over the view's programs (each over the program's own median, so
// that every program weighs alike), and a column per kernel with the model's
// median, and its spread where the columns leave a model's name room enough. A name too
// long for the room is cut.
void AddViewRanking(Document* doc, const Merge& merge, const std::vector<ProgramRanking>& lists, int region) {
    std::vector<size_t> programs;
    std::vector<int> kernels;
    for (int k = 0; k < kKernelCount; ++k) {
        const int p = ProgramIndex(merge, ProgramName(k, region));
        if (p >= 0 && !lists[static_cast<size_t>(p)].order.empty()) {
            programs.push_back(static_cast<size_t>(p));
            kernels.push_back(k);
        }
    }
    if (programs.empty()) return;
    struct Row {
        std::string model;
        double score = 0;
        int weights = 0;
        size_t results = 0, first = 0;
        std::vector<std::string> medians, spreads;
    };
    std::vector<Row> rows;
    for (size_t c = 0; c < programs.size(); ++c) {
        const ProgramRanking& r = lists[programs[c]];
        std::vector<double> figures;
        for (size_t i : r.order) figures.push_back(r.figure[i]);
        const double overall = Median(figures);
        for (const ModelGroup& g : r.groups) {
            size_t at = 0;
            while (at < rows.size() && rows[at].model != g.model) ++at;
            if (at == rows.size()) {
                rows.push_back(Row());
                rows.back().model = g.model;
                rows.back().medians.assign(programs.size(), kNoFigure);
                rows.back().spreads.assign(programs.size(), "");
            }
            Row& row = rows[at];
            row.score += g.median / overall;
            ++row.weights;
            row.results = std::max(row.results, g.machines.size());
            row.medians[c] = Digits(g.median, kNoFigure);
            if (g.machines.size() > 1) row.spreads[c] = " +-" + GroupSpread(g);
        }
    }
    // By the mean of their medians over the programs' (rows are made in the first program's
    // order, which breaks a tie).
    for (size_t k = 0; k < rows.size(); ++k) rows[k].first = k;
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const double x = a.score / a.weights, y = b.score / b.weights;
        return x < y || (x == y && a.first < b.first);
    });
    const std::string first = std::string(kRegionNames[region].short_name) + " view";
    // The columns after the model's: with the spreads where a name of 24 columns still fits.
    auto others = [&](bool spreads) {
        size_t used = DisplayWidth("results");
        for (const Row& row : rows) used = std::max(used, DisplayWidth(std::to_string(row.results)));
        for (size_t c = 0; c < programs.size(); ++c) {
            size_t w = DisplayWidth(kKernelNames[kernels[c]].short_name);
            for (const Row& row : rows) w = std::max(w, DisplayWidth(row.medians[c] + (spreads ? row.spreads[c] : "")));
            used += w + 2;
        }
        return used + 2;
    };
    const bool spreads = others(true) + 24 <= kConsoleWidth;
    const size_t used = others(spreads);
    const size_t room = std::max(DisplayWidth(first), kConsoleWidth > used ? kConsoleWidth - used : 0);
    DocTable t;
    t.columns = {{first, 'l', kEverywhere}, {"results", 'r', kEverywhere}};
    for (int k : kernels) t.columns.push_back({kKernelNames[k].short_name, 'r', kEverywhere});
    for (const Row& row : rows) {
        std::vector<std::string> cells = {FittedText(ShownField(row.model), room), std::to_string(row.results)};
        for (size_t c = 0; c < programs.size(); ++c) cells.push_back(row.medians[c] + (spreads ? row.spreads[c] : ""));
        t.rows.push_back(std::move(cells));
    }
    AddTable(doc, std::move(t), kOnConsole);
}

// The console's view of many results: what they are, the processor models ranked on each
// view, and the base's standing (a label or file name from a file, which may be one word
// wider than the console, cut to half its width); the results without core cycles are ranked apart in the
// files, and the console says how many there are.
Document CollectionConsole(const Merge& merge) {
    Document doc;
    int comparable = 0;
    for (const MergedMachine& m : merge.machines) comparable += m.apart.empty();
    const MergedMachine& base = merge.machines[merge.base];
    AddLines(&doc, {std::string("bench-suite ") + kSuiteVersion +
                    Format(" merge: %d results, %d comparable, of %d processor models; the base is ",
                           static_cast<int>(merge.machines.size()), comparable, static_cast<int>(merge.models)) +
                    base.name + " " + FittedText(ShownField(base.label), kConsoleWidth / 2) + " (" +
                    FittedText(ShownField(base.file), kConsoleWidth / 2) + ")"});
    if (!merge.duplicates.empty()) {
        std::string line = "merged once, as they hold an earlier file's result (same machine, same samples): ";
        const size_t shown = std::min<size_t>(3, merge.duplicates.size());
        for (size_t k = 0; k < shown; ++k)
            line += (k ? ", " : "") + FittedText(ShownField(merge.duplicates[k].dropped), kConsoleWidth / 2) + " as " +
                    FittedText(ShownField(merge.duplicates[k].kept), kConsoleWidth / 2);
        if (shown < merge.duplicates.size())
            line += Format(" and %d more (every output file lists them)", static_cast<int>(merge.duplicates.size() - shown));
        AddLines(&doc, {line});
    }
    if (comparable < static_cast<int>(merge.machines.size()))
        AddLines(&doc, {Format("%d results set apart (emulated, portable kernels): every output file "
                               "lists them with the reason.",
                               static_cast<int>(merge.machines.size()) - comparable)});
    bool any_cycles = false;
    std::vector<char> on_time_list(merge.machines.size(), 0);
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        any_cycles = any_cycles || !merge.by_cycles[p].order.empty();
        for (size_t i : merge.by_time[p].order) on_time_list[i] = 1;
    }
    const int without = static_cast<int>(std::count(on_time_list.begin(), on_time_list.end(), 1));
    if (any_cycles) {
        AddHeading(&doc, "core cycles per iteration by processor model, fastest first: median of its "
                         "results (+- half their range)", kOnConsole);
        for (int g = 0; g < kRegionCount; ++g) AddViewRanking(&doc, merge, merge.by_cycles, g);
    }
    if (without > 0)
        AddLines(&doc, {Format("%d results without core cycles (older files) are ranked apart by ns per "
                               "iteration, as a time depends on the clock: see the output files.",
                               without)});
    const DocTable standing = StandingTable(merge, kEverywhere);
    if (!standing.rows.empty()) {
        AddHeading(&doc, "the base " + base.name + " on each program's list:");
        AddTable(&doc, standing);
        AddLines(&doc, {kStandingNote});
    }
    AddLines(&doc, ShiftLines(merge));
    AddLines(&doc, {"every result, speed-up and verdict: --markdown, --csv; dot plots: --html"});
    return doc;
}

// The files' ranking: per program and list, the processor models fastest first with their
// results, median, spread, fastest and slowest.
void AddFilesRankings(Document* doc, const Merge& merge) {
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        for (const ProgramRanking* r : {&merge.by_cycles[p], &merge.by_time[p]}) {
            if (r->order.empty()) continue;
            AddHeading(doc, ShortProgram(merge.programs[p]) + ": " + ListWords(r->measure) +
                                (r->measure == kCoreCycles ? "" : ", results without core cycles") +
                                ", by processor model, fastest first", kInFiles);
            DocTable t;
            AddFilesColumns(&t, {"rank", "processor model"}, 'l');
            AddFilesColumns(&t, {"results", "median", "spread", "fastest", "slowest"}, 'r');
            for (size_t g = 0; g < r->groups.size(); ++g) {
                const ModelGroup& group = r->groups[g];
                t.rows.push_back({std::to_string(g + 1), ShownField(group.model), std::to_string(group.machines.size()),
                                  Digits(group.median, kNoFigure), GroupSpread(group),
                                  NamedFigure(merge, *r, group.machines.front()),
                                  NamedFigure(merge, *r, group.machines.back())});
            }
            AddTable(doc, std::move(t), kInFiles);
        }
    }
}

// Merge's document: the machines, the figures per iteration, the speed-ups, the ratios
// against the base and what is set apart. Each table is built once and laid out twice:
// the console sets the machines side by side in columns, six to a table, what goes with a
// figure under it; the files set one machine to a row. `chart` is the HTML page's chart,
// which only the page shows.
Document MergeDocument(const Merge& merge, const std::string& chart, bool every_table) {
    Document doc;
    const bool collection = IsCollection(merge);
    int comparable = 0;
    for (const MergedMachine& m : merge.machines) comparable += m.apart.empty();
    AddLines(&doc, {std::string("bench-suite ") + kSuiteVersion +
                    Format(" merge: %d results, %d comparable; the base is ",
                           static_cast<int>(merge.machines.size()), comparable) +
                    merge.machines[merge.base].name});
    AddLines(&doc, DuplicateLines(merge, merge.duplicates.size()));

    if (!collection) {
        std::vector<std::string> machines = {""};
        for (size_t i = 0; i < merge.machines.size(); ++i) {
            const MergedMachine& m = merge.machines[i];
            const std::vector<std::string> lines = MachineLines(m, i == merge.base);
            for (size_t l = 0; l < lines.size(); ++l)
                machines.push_back((l == 0 ? Format("%-5s", m.name.c_str()) : std::string(5, ' ')) + lines[l]);
        }
        AddLines(&doc, machines, kOnConsole);
    } else {
        AddFilesRankings(&doc, merge);
        const DocTable standing = StandingTable(merge, kInFiles);
        if (!standing.rows.empty()) {
            AddHeading(&doc, "the base " + merge.machines[merge.base].name + " on each program's list", kInFiles);
            AddTable(&doc, standing, kInFiles);
            AddLines(&doc, {kStandingNote}, kInFiles);
        }
        // The dot plots before the machines' table, which has a row per result.
        AddHtml(&doc, chart);
    }
    AddHeading(&doc, "machines", kInFiles);
    DocTable machine_table = MachineTable(merge);
    machine_table.html_class = "machines";
    AddTable(&doc, std::move(machine_table), kInFiles);
    AddLines(&doc, InterruptedLines(merge), kInFiles);
    if (!collection) AddHtml(&doc, chart);

    if (every_table) {
        const struct {
            Measure measure;
            const char* name;
        } figures[] = {{kCoreCycles, "cycles"}, {kCounterTicks, "ticks"}, {kWallTime, "ns"}};
        for (const auto& f : figures) {
            AddHeading(&doc, std::string(f.name) + " per iteration (median; +- half the range over the median)",
                       kOnConsole);
            AddHeading(&doc, std::string(f.name) + " per iteration (median; \u00b1 half the range over the median)",
                       kInFiles);
            MergeTable table = FigureTable(merge, f.measure);
            AddMergeTable(&doc, merge, &table);
        }
        AddLines(&doc, {kFigureNote});
        AddHtml(&doc, "<p>Set-apart results are not charted.</p>\n");

        MergeTable speed_ups = SpeedUpTable(merge);
        AddHeading(&doc, "speed-ups on each machine" +
                             (speed_ups.mixed ? std::string(", on the measure under each")
                                              : speed_ups.measure.empty() ? std::string() : ", on " + speed_ups.measure));
        AddMergeTable(&doc, merge, &speed_ups);
        AddLines(&doc, {SpeedUpNote(speed_ups)});

        MergeTable ratios = RatioTable(merge);
        const std::string per = ratios.mixed ? std::string("per iteration on the measure under each verdict")
                                : ratios.measure.empty() ? std::string("per iteration")
                                                         : ratios.measure + " per iteration";
        AddHeading(&doc, "against the base " + merge.machines[merge.base].name + ": " + per +
                             ", machine / base, and the verdict");
        AddMergeTable(&doc, merge, &ratios);
        AddLines(&doc, {RatioNote(merge, ratios)});
    } else {
        AddLines(&doc, {"Every result's figures, speed-ups and verdict against the base are in the "
                        "Markdown and CSV outputs (--markdown, --csv). Set-apart results are not plotted."});
    }
    AddLines(&doc, ShiftLines(merge));

    const std::vector<std::string> apart = ApartLines(merge);
    if (!apart.empty()) {
        AddHeading(&doc, "set apart, shown in parentheses and left out of every ratio:");
        AddList(&doc, apart);
    }
    return doc;
}

std::string FormatMergeMarkdown(const Merge& merge) { return MarkdownDocument(MergeDocument(merge, "", true)); }

// A few results: their chart of every run, and every table. Many: the dot plots by
// processor model, and the machines' table; the rest is in the Markdown and the CSV, so
// that the page grows by well under a kilobyte per result.
std::string FormatMergeHtml(const Merge& merge) {
    const bool collection = IsCollection(merge);
    return HtmlPageStart(std::string("bench-suite ") + kSuiteVersion + " merge",
                         std::string(collection ? kDotPlotStyle : kChartStyle) + kDocumentStyle +
                             MachineTableStyle(MachineColumns())) +
           HtmlDocument(MergeDocument(merge, collection ? CollectionPlots(merge) : GroupedChart(merge), !collection)) +
           HtmlPageEnd();
}

// ---- CSV ----


// One line per machine and program it timed: who and what, the program's figures as the
// list of figures (kFigures) names them in a CSV, the machine, whether the figures are
// set apart, and the comparison with the base on the measure that decided it.
// Each machine's place on one program's list (ProgramRanking): its rank (1 the fastest;
// equal figures share one), its processor model's rank and its rank among that model's
// results; 0 for a machine not on the list.
struct Places {
    std::vector<size_t> rank, model_rank, in_model;
};
Places PlacesOn(const ProgramRanking& r, size_t machines) {
    Places places;
    places.rank.assign(machines, 0);
    places.model_rank.assign(machines, 0);
    places.in_model.assign(machines, 0);
    for (size_t k = 0; k < r.order.size(); ++k) {
        const size_t i = r.order[k];
        const bool tie = k > 0 && r.figure[i] == r.figure[r.order[k - 1]];
        places.rank[i] = tie ? places.rank[r.order[k - 1]] : k + 1;
    }
    for (size_t g = 0; g < r.groups.size(); ++g) {
        for (size_t k = 0; k < r.groups[g].machines.size(); ++k) {
            places.model_rank[r.groups[g].machines[k]] = g + 1;
            places.in_model[r.groups[g].machines[k]] = k + 1;
        }
    }
    return places;
}

// Per program, each machine's places on its list of core cycles and on its list without
// them.
struct CsvPlaces {
    std::vector<Places> by_cycles, by_time;
};
constexpr size_t kCsvMachinesPerPart = 100;
constexpr size_t kCsvPartsPerBatch = 40;

// Fields joined as in a CSV line, without its line end.
std::string CsvFields(const std::vector<std::string>& fields) {
    std::string line;
    AppendCsvFields(fields, &line);
    return line;
}

// The lines of one machine, one per program it timed.
// `named`: each program's fields that name it (CsvProgramNameFields), made once.
void AppendMachineCsv(const Merge& merge, const CsvPlaces& lists, const std::vector<std::string>& named, size_t i,
                      std::string* out) {
    const MergedMachine& m = merge.machines[i];
    const ShownResult r = Shown(m);
    // The machine's own fields, made once for all its programs' lines.
    const std::string counter = m.result.tsc_hz > 0 ? FormatNumber("%.1f", m.result.tsc_hz / 1e6) : "";
    const std::string interrupted =
        m.result.interrupted ? InterruptedText(m.result.rounds_done, m.result.rounds_planned) : "";
    const std::string who = CsvWhoFields(m.label, m.result.processor);
    const std::string machine = CsvFields({r.file, counter, r.os, r.suite_version, r.kernels});
    const std::string model = CsvFields({interrupted, ShownField(m.model)});
    // A field after the first: its comma, then the field as a CSV holds it.
    auto field = [out](const std::string& text) {
        *out += ',';
        AppendCsvField(text, out);
    };
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        const ProgramResult* q = MergedProgramOf(m, p);
        if (!q) continue;
        const MergeCell& c = m.cells[p];
        const std::string& apart = !m.apart.empty() ? r.apart : c.apart;
        const SampleComparison& t = c.comparison.test;
        const bool tested = c.compared && t.count > 0 && t.base_count > 0;
        *out += who;
        *out += ',';
        *out += named[p];
        AppendCsvFigureFields(*q, m.result.core_hz, out);
        *out += ',';
        *out += machine;
        field(apart.empty() ? "yes" : "no");
        field(apart);
        field(i == merge.base ? "yes" : "no");
        field(c.compared ? CsvFigure(t.ratio) : "");
        field(c.compared ? MeasureName(c.comparison.deciding.measure) : "");
        field(c.compared ? t.verdict : "");
        field(c.compared ? CsvFigure(t.low) : "");
        field(c.compared ? CsvFigure(t.high) : "");
        field(tested ? CsvFigure(t.p) : "");
        *out += ',';
        *out += model;
        const bool on_cycles = lists.by_cycles[p].rank[i] > 0;
        const Places& places = on_cycles ? lists.by_cycles[p] : lists.by_time[p];
        const ProgramRanking& list = on_cycles ? merge.by_cycles[p] : merge.by_time[p];
        if (places.rank[i] == 0) {
            *out += ",,,,,\r\n";
        } else {
            field(MeasureName(list.measure));
            field(std::to_string(places.rank[i]));
            field(std::to_string(list.order.size()));
            field(std::to_string(places.model_rank[i]));
            field(std::to_string(places.in_model[i]));
            *out += "\r\n";
        }
    }
}

std::string FormatMergeCsv(const Merge& merge) {
    // A run's columns of a program first, the same in both files.
    std::vector<std::string> header = CsvProgramHeader();
    const char* const more[] = {"file", "counter_mhz", "system",
                                "suite_version", "kernels", "comparable", "set_apart_reason", "base",
                                "ratio_to_base", "ratio_measure", "verdict", "interval_low",
                                "interval_high", "p_value", "interrupted", "processor_model",
                                "ranked_on", "rank", "ranked", "model_rank", "rank_in_model"};
    header.insert(header.end(), more, more + sizeof more / sizeof more[0]);
    CsvPlaces lists;
    std::vector<std::string> named;
    for (size_t p = 0; p < merge.programs.size(); ++p) {
        lists.by_cycles.push_back(PlacesOn(merge.by_cycles[p], merge.machines.size()));
        lists.by_time.push_back(PlacesOn(merge.by_time[p], merge.machines.size()));
        // As a result names it: a merge holds only the programs its results timed.
        ProgramResult timed;
        timed.program = merge.programs[p];
        timed.available = true;
        ProgramParts(timed.program, &timed.kernel, &timed.region);
        named.push_back(CsvProgramNameFields(timed));
    }
    // The lines of kCsvMachinesPerPart machines to a part, the parts made on every
    // processor a batch at a time and each batch joined to the text in order, so that no
    // more than a batch is held beside it. The text's room is set from the first batch.
    const size_t machines = merge.machines.size();
    const size_t parts = (machines + kCsvMachinesPerPart - 1) / kCsvMachinesPerPart;
    std::string out = CsvLine(header);
    std::vector<std::string> batch(kCsvPartsPerBatch);
    for (size_t first = 0; first < parts; first += kCsvPartsPerBatch) {
        const size_t count = std::min(kCsvPartsPerBatch, parts - first);
        ForEachIndexOf(count, [&merge, &lists, &named, &batch, first, machines](size_t k) {
            const size_t part = first + k;
            const size_t end = std::min(machines, (part + 1) * kCsvMachinesPerPart);
            for (size_t i = part * kCsvMachinesPerPart; i < end; ++i) AppendMachineCsv(merge, lists, named, i, &batch[k]);
        });
        size_t size = 0;
        for (size_t k = 0; k < count; ++k) size += batch[k].size();
        if (first == 0) out.reserve(out.size() + size * parts / count + size / 8);
        for (size_t k = 0; k < count; ++k) {
            out += batch[k];
            batch[k].clear();
        }
    }
    return out;
}

// Each output option of merge (MergeOptions::outputs) and its format.
struct MergeFormat {
    const char* option;
    std::string (*format)(const Merge&);
};
// A forum post: what the console shows.
std::string FormatMergeBBCode(const Merge& merge) { return BBCodeDocument(MergeConsoleDocument(merge)); }

const MergeFormat kMergeFormats[] = {
    {"--markdown", FormatMergeMarkdown},
    {"--html", FormatMergeHtml},
    {"--csv", FormatMergeCsv},
    {"--bbcode", FormatMergeBBCode},
};

}  // namespace

Document MergeConsoleDocument(const Merge& merge) {
    return IsCollection(merge) ? CollectionConsole(merge) : MergeDocument(merge, "", true);
}

std::string FormatMergeTable(const Merge& merge) { return ConsoleDocument(MergeConsoleDocument(merge), false); }

std::string FormatMergeOutput(const std::string& option, const Merge& merge) {
    for (const MergeFormat& f : kMergeFormats) {
        if (option == f.option) return f.format(merge);
    }
    return "";
}
