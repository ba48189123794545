// The run's table: the lines above it, its rows and notes, the kernels against each
// other, the pixel differences and the comparison with a saved result, for the console
// and for Markdown.
#include "run_text.h"
#include "reporting.h"
#include "system.h"


// Pluralises "run" and "warm-up" separately from the counts done, not planned, so an interrupted
// run states what it actually timed: rounds_done 1 and warmup 3 give "1 timed run after 3
// warm-ups".
static std::string RunsText(const Report& r) {
    return Format("%d timed run%s after %d warm-up%s", r.record.rounds_done, r.record.rounds_done == 1 ? "" : "s",
                  r.record.warmup, r.record.warmup == 1 ? "" : "s");
}

// A rate of zero or below prints "none"; otherwise the rate is shown in MHz with one decimal, so
// 450000000 Hz reads "450.0 MHz".
static std::string TscRateText(const Machine& m) {
    return m.tsc_hz > 0 ? Format("%.1f MHz", m.tsc_hz / 1e6) : std::string("none");
}

// The user's label wins when it is non-empty, else the processor name; either one passes through
// ShownField.
std::string RunLabel(const Report& r) {
    return ShownField(r.options.label.empty() ? r.machine.processor : r.options.label);
}

// The lines above the table, headed by the suite's version and the label.
std::vector<std::string> HeaderLines(const Report& r) {
    const Machine& m = r.machine;
    // The first line, built by concatenation, names the suite version and then the run's label.
    std::vector<std::string> lines = {std::string("bench-suite ") + kSuiteVersion + ": " + RunLabel(r)};
    lines.push_back(Format("%d x %d, %d iterations per point, %s, %s", kScreenWidth,
                           kScreenHeight, kMaxIterations, RunsText(r).c_str(), kClockName));
    // One line gathers the probe's answer, the source it came from, the kernel build and the
    // counter rate.
    lines.push_back("processor: " + ShownField(m.processor) + "; 3DNow!: " + (m.has_3dnow ? "yes" : "no") +
                    " (" + m.probe + "); kernels: " + (m.assembly ? "assembly" : "portable C++") +
                    "; time-stamp counter: " + TscRateText(m));
    lines.push_back(CoreClockText(m.core_clock, m.tsc_hz, m.counter_counts_cycles));
    lines.push_back("system: " + ShownField(m.os) + "; built with " + m.compiler);
    // The seed is printed only for interleaved runs, cast to unsigned so it matches %u; the
    // affinity and processor-clock parts follow in both cases.
    lines.push_back((r.options.interleaved
                         ? Format("order: interleaved rounds, shuffled with seed %u",
                                  static_cast<unsigned>(r.record.seed))
                         : std::string("order: sequential, every run of one program before the next")) +
                    "; affinity: " + r.affinity + "; processor time: " +
                    (kProcessorClockName[0] ? kProcessorClockName : "not measured"));
    // The interrupted line and the emulation warning are added only when their flags are set, so a
    // normal run has exactly six header lines.
    if (r.record.interrupted) lines.push_back(InterruptedText(r.record.rounds_done, r.record.rounds_planned));
    if (m.emulated)
        lines.push_back("EMULATED PROCESSOR: the times and cycles are emulated, not comparable (" +
                        ShownField(m.emulation_evidence) + ")");
    return lines;
}

// Twelve headings whose order must match the cells ResultRows pushes for an available program;
// kColumnAlign below holds one letter per heading.
const char* const kColumns[kColumnCount] = {"program", "median s", "+/-MAD", "min s", "max s",
                                            "iterations", "ns/iter", "ticks/iter", "cycles/iter", "speed",
                                            "outside", "picture"};

// One row of cells per case; an unavailable kernel gets its reason in the second cell.
// `none` stands where a figure does not exist (no time-stamp counter).
Rows ResultRows(const Report& r, const char* none) {
    std::vector<std::vector<std::string>> rows;
    for (const ProgramResult& c : r.programs) {
        std::vector<std::string> row = {ProgramName(c.kernel, c.region)};
        // An unavailable program's row has only two cells, the name and the reason; the Markdown
        // writer pads it to full width.
        if (!c.available) {
            row.push_back("unavailable: " + c.reason);
        } else {
            row.push_back(Format("%.4f", c.seconds.median));
            // The relative MAD is shown as a percentage with " !" appended when UnstableReason
            // gives any text: 0.034 becomes "3.4%" or "3.4% !".
            row.push_back(Format("%.1f%%%s", 100 * c.seconds.relative_mad,
                                 UnstableReason(c).empty() ? "" : " !"));
            row.push_back(Format("%.4f", c.seconds.min));
            row.push_back(Format("%.4f", c.seconds.max));
            row.push_back(std::to_string(c.iterations));
            row.push_back(Format("%.3f", c.ns_per_iteration));
            // Ticks and cycles of zero or below mean the figure was not measured, so they print
            // `none`.
            row.push_back(c.ticks_per_iteration > 0 ? Format("%.3f", c.ticks_per_iteration) : none);
            row.push_back(c.cycles_per_iteration > 0 ? Format("%.3f", c.cycles_per_iteration) : none);
            row.push_back(Format("%.3f", c.relative_speed));
            // The outside share exists only where the region's empty-kernel sweep was measured;
            // region_measured is indexed by the program's region.
            row.push_back(r.region_measured[c.region] ? Format("%.3f%%", 100.0 * c.outside_share) : none);
            // Three outcomes: never compared, equal to the reference, or different.
            row.push_back(!c.compared ? "not compared" : c.matches_reference ? "matches" : "DIFFERS");
        }
        rows.push_back(row);
    }
    return rows;
}

// What the columns mean, and the empty-kernel sweep the outside share comes from.
std::vector<std::string> NoteLines(const Report& r) {
    std::vector<std::string> lines = {
        "speed: the fastest median on the region / this median; outside: share of the render",
        "spent outside the kernel (the same sweep with an empty kernel); picture: byte for byte",
        "against the reference (x87: the portable forms; 3DNow!: the binary32 models)",
        "ticks/iter: time-stamp counter ticks per iteration (median). Where the counter runs at",
        "the core clock (K6-2, K6-III, Athlon, Athlon XP, or any processor held at a fixed",
        "clock) these are clock cycles per iteration; current processors count at a constant",
        "reference rate, which differs from the core clock whenever the clock changes.",
        "cycles/iter: core clock cycles per iteration (median), the figure to compare between",
        "processors: each run's processor time (else its wall time) at the core clock that a",
        "chain of dependent adds of known latency measured just before and after it. Under",
        "emulation it means nothing.",
        Format("+/-MAD: the median absolute deviation of the runs, relative to the median; ! marks"),
        Format("an unstable program (above %.0f %%). Outliers lie beyond %.0f scaled MADs of the median.",
               100 * kUnstableRelativeMad, kOutlierScaledMads)};
    // The unstable notes skip unavailable programs and list the others in the report's order, one
    // line per program with a reason.
    for (const ProgramResult& c : r.programs) {
        if (!c.available) continue;
        const std::string reason = UnstableReason(c);
        if (!reason.empty()) lines.push_back("unstable: " + ProgramName(c.kernel, c.region) + ": " + reason);
    }
    // Builds "empty-kernel sweep, median of N runs:" followed by each measured region as "name
    // 0.012345 s"; the first entry follows a space, later ones ", ".
    std::string nothing = Format("empty-kernel sweep, median of %d runs:", r.record.empty_sweep_runs);
    const char* separator = " ";
    for (int g = 0; g < kRegionCount; ++g) {
        if (!r.region_measured[g]) continue;
        nothing += Format("%s%s %.6f s", separator, kRegionNames[g].short_name, r.empty_sweep[g].median);
        separator = ", ";
    }
    // The sweep line appears whenever any sweep runs were recorded, even if no region was marked
    // measured; then it holds only its heading.
    if (r.record.empty_sweep_runs > 0) lines.push_back(nothing);
    return lines;
}

const char* const kDifferenceTitle = "pixels that differ between the kernels of one precision:";

// Region, pair, pixel count and note, per compared pair.
std::vector<std::vector<std::string>> DifferenceRows(const Report& r) {
    std::vector<std::vector<std::string>> rows;
    // Each difference names its pair by first_kernel and the next entry in kKernelNames, so a pair
    // is always two neighbouring kernels; the four cells are region, pair, pixel count and note.
    for (const PairDifference& d : r.differences) {
        rows.push_back({kRegionNames[d.region].short_name,
                        std::string(kKernelNames[d.first_kernel].short_name) + " vs " +
                            kKernelNames[d.first_kernel + 1].short_name,
                        std::to_string(d.pixels), d.note});
    }
    return rows;
}

const char* const kComparisonColumns[kComparisonColumnCount] = {
    "program", "base ns/iter", "ns/iter", "ratio", "tested: ratio (99 % interval)", "p",
    "base ticks/iter", "ticks/iter", "ratio", "base cycles/iter", "cycles/iter", "ratio", "verdict"};

const char* const kKernelRatio = "the first kernel's / the second's, in the measure tested";
const char* const kKernelComparisonTitle =
    "kernels against each other on the same region (per picture):";

std::vector<std::string> KernelComparisonLines(const Report& r) {
    std::vector<std::string> lines;
    // One line per kernel comparison, in the report's order; the note is already complete text.
    for (const KernelComparison& k : r.kernel_comparisons) lines.push_back(k.note);
    return lines;
}

// The measure the test used, its ratio of medians and the interval.
static std::string Tested(const SampleComparison& t, Measure measure, const char* none) {
    // With no samples on either side there is no test, so the cell shows `none`.
    if (t.count == 0 || t.base_count == 0) return none;
    const char* name = measure == kCoreCycles ? "cycles" : measure == kProcessorTime ? "processor" : "wall";
    // Reads for example "cycles 0.982 (0.970-0.995)"; a lower bound of zero or below is taken as
    // no interval and prints `none` inside the parentheses.
    return Format("%s %.3f (", name, t.ratio) +
           (t.low > 0 ? Format("%.3f-%.3f)", t.low, t.high) : std::string(none) + ")");
}

static std::string Ratio(double current, double base, const char* none) {
    // Both figures must be positive, so a missing one never divides: current 12.0 over base 10.0
    // gives "1.200".
    return current > 0 && base > 0 ? Format("%.3f", current / base) : std::string(none);
}

// What the ratios, intervals and verdicts mean: `thresholds` says which threshold goes with
// which measure, `decided` what each verdict here rested on, per name (DecisionLines).
static std::vector<std::string> VerdictNotes(const std::string& ratio, const std::vector<std::string>& thresholds,
                                             const std::vector<std::pair<std::string, std::string>>& decided) {
    // With kTestLevel 0.01, 100 * (1 - 0.01) prints as "99 %", the same level that the column
    // heading names.
    std::vector<std::string> lines = {"ratio: " + ratio + ", of the medians; " +
                Format("%g %%", 100 * (1 - kTestLevel)) +
                " interval: the Hodges-Lehmann interval of the ratio; p: the",
            Format("two-sided p-value of the Mann-Whitney U test of the runs. faster or slower only where p is "
                   "below %g", kTestLevel),
            "and the whole interval lies beyond the threshold from 1; otherwise within noise.",
            "The test and the interval use the runs' core cycles where both sides measured them,",
            "else their processor time where both measured it (it leaves out the time other",
            "processes held the processor), else their wall time."};
    // The caller's threshold lines come after the fixed text, then one or more lines from
    // DecisionLines for each decided item.
    lines.insert(lines.end(), thresholds.begin(), thresholds.end());
    for (const std::string& line : DecisionLines(decided)) lines.push_back(line);
    return lines;
}

std::vector<std::string> KernelVerdictNotes(const Report& r) {
    std::vector<std::pair<std::string, std::string>> decided;
    // Each decision is named "first against base on the region view", using the short names.
    for (const KernelComparison& k : r.kernel_comparisons)
        decided.push_back({std::string(kKernelNames[k.kernel].short_name) + " against " +
                               kKernelNames[k.base_kernel].short_name + " on the " +
                               kRegionNames[k.region].short_name + " view",
                           k.decided});
    return VerdictNotes(kKernelRatio,
                        {Format("The threshold is %g %%: the kernels are timed round by round in the same "
                                "process.", 100 * kPracticalThreshold)},
                        decided);
}

// Between runs the measure changes the threshold: core cycles where both sides have them.
static std::vector<std::string> BetweenRunsNotes(const Comparison& c) {
    std::vector<std::pair<std::string, std::string>> decided;
    // Between runs a decision is keyed by the program's name as stored in the comparison.
    for (const ComparedProgram& p : c.programs) decided.push_back({p.program, p.decided});
    return VerdictNotes("this run / the base (below 1: this run is faster)",
                        {Format("Between runs the threshold is %g %% on core cycles (the clock measured with each run",
                                100 * kBetweenRunsCyclesThreshold),
                         Format("takes out most of the machine's change of speed between runs) and %g %% on time;",
                                100 * kBetweenRunsThreshold),
                         "no test where a result holds no runs' samples."},
                        decided);
}

std::vector<std::string> ComparisonLines(const Comparison& c) {
    std::vector<std::string> lines;
    // The base's system is added only when the base recorded one; a different processor is flagged
    // in capitals.
    lines.push_back("compared with " + ShownField(c.file) + ": processor " + ShownField(c.base_processor) +
                    (c.same_processor ? " (the same as this run's)"
                                      : " (ANOTHER PROCESSOR than this run's)") +
                    (c.base_os.empty() ? "" : "; system " + ShownField(c.base_os)));
    if (!c.base_interrupted.empty()) lines.push_back("the base: " + c.base_interrupted);
    return lines;
}

std::vector<std::vector<std::string>> ComparisonRows(const Comparison& c, const char* none) {
    std::vector<std::vector<std::string>> rows;
    for (const ComparedProgram& p : c.programs) {
        // Thirteen cells in the order of kComparisonColumns; p is printed only under the same
        // both-sides-sampled condition Tested uses, so a row shows both or neither.
        rows.push_back({p.program, Figure(p.base_ns, "%.3f", none), Figure(p.ns, "%.3f", none),
                        Ratio(p.ns, p.base_ns, none), Tested(p.test, p.measure, none),
                        p.test.count > 0 && p.test.base_count > 0 ? Format("%.2g", p.test.p)
                                                                  : std::string(none),
                        Figure(p.base_ticks, "%.3f", none),
                        Figure(p.ticks, "%.3f", none), Ratio(p.ticks, p.base_ticks, none),
                        Figure(p.base_cycles, "%.3f", none), Figure(p.cycles, "%.3f", none),
                        Ratio(p.cycles, p.base_cycles, none), p.verdict});
    }
    return rows;
}

std::vector<std::string> ComparisonNotes(const Comparison& c) {
    std::vector<std::string> lines = BetweenRunsNotes(c);
    // The notes run in a fixed order: the between-runs explanation, this line, each program's
    // note, then the common shift and the programs present on only one side.
    lines.push_back("tested: the measure the test used (core cycles, processor or wall time per iteration), its "
                    "ratio and the interval");
    for (const ComparedProgram& p : c.programs) lines.push_back(p.note);
    // Joins the names with ", " and passes each through ShownField; an empty list never reaches it
    // because the callers check first.
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& n : names) text += (text.empty() ? "" : ", ") + ShownField(n);
        return text;
    };
    if (!c.common_shift.empty()) lines.push_back("NOTE: " + c.common_shift);
    if (!c.only_in_base.empty()) lines.push_back("only in the base: " + list(c.only_in_base));
    if (!c.only_in_run.empty()) lines.push_back("not in the base: " + list(c.only_in_run));
    return lines;
}

// The kernels against each other, one line each, with what the figures mean.
static std::string KernelComparisonText(const Report& r) {
    const auto lines = KernelComparisonLines(r);
    // Without kernel comparisons the whole section, title and verdict notes included, is left out.
    if (lines.empty()) return "";
    std::string out = std::string("\n") + kKernelComparisonTitle + "\n";
    for (const auto& line : lines) out += "  " + line + "\n";
    for (const auto& line : KernelVerdictNotes(r)) out += line + "\n";
    return out;
}

// The figures' columns right-aligned; the program and the picture's verdict left-aligned.
static const char kColumnAlign[] = "lrrrrrrrrrrl";
static const char kComparisonAlign[] = "lrrrrrrrrrrrl";
static_assert(sizeof kColumnAlign == kColumnCount + 1, "one alignment per column");
static_assert(sizeof kComparisonAlign == kComparisonColumnCount + 1, "one alignment per column");

// The console table through ConsoleText: no control byte but its line ends.
static std::string ConsoleTable(const Report& r) {
    std::string out;
    for (const auto& line : HeaderLines(r)) out += line + "\n";
    out += "\n";
    // The console uses "-" where a figure does not exist.
    Rows rows = ResultRows(r, "-");
    // The heading row goes in front of the data so that AlignedColumns sizes each column to fit
    // both.
    rows.insert(rows.begin(), std::vector<std::string>(kColumns, kColumns + kColumnCount));
    out += AlignedColumns(rows, kColumnAlign);
    out += "\n";
    for (const auto& line : NoteLines(r)) out += line + "\n";
    out += KernelComparisonText(r);
    const auto differences = DifferenceRows(r);
    // With no pixel differences the difference section is left out, but the comparison table is
    // still appended, as on the other return.
    if (differences.empty()) return out + FormatComparisonTable(r);
    out += std::string("\n") + kDifferenceTitle + "\n";
    // Indented by an empty first column; the note in parentheses where there is one.
    Rows indented;
    for (const auto& row : differences)
        indented.push_back({"", row[0], row[1], row[2], row[3].empty() ? "" : "(" + row[3] + ")"});
    return out + AlignedColumns(indented, "lllrl") + FormatComparisonTable(r);
}

// The whole text is assembled first and then passed once through ConsoleText.
std::string FormatTable(const Report& r) { return ConsoleText(ConsoleTable(r)); }

std::string FormatComparisonTable(const Report& r) {
    const Comparison& c = r.comparison;
    // Without a base result there is nothing to compare, so the console table ends after its own
    // sections.
    if (!c.given) return "";
    std::string out = "\n";
    for (const auto& line : ComparisonLines(c)) out += line + "\n";
    auto rows = ComparisonRows(c, "-");
    rows.insert(rows.begin(), std::vector<std::string>(kComparisonColumns,
                                                       kComparisonColumns + kComparisonColumnCount));
    out += AlignedColumns(rows, kComparisonAlign);
    for (const auto& line : ComparisonNotes(c)) out += line + "\n";
    return out;
}

std::string FormatMarkdown(const Report& r) {
    std::string out;
    // Two trailing spaces are a Markdown hard line break, so the header lines stay on separate
    // lines within one paragraph.
    for (const auto& line : HeaderLines(r)) out += MarkdownCell(line) + "  \n";
    // Markdown uses an en dash where a figure does not exist.
    Rows rows = ResultRows(r, "\u2013");
    // Pads the two-cell rows of unavailable programs with empty cells so that every row has as
    // many cells as there are headings.
    for (auto& row : rows) row.resize(kColumnCount);
    out += "\n" + MarkdownTable(std::vector<std::string>(kColumns, kColumns + kColumnCount), rows,
                                kColumnAlign);
    out += "\n";
    // The note lines end without a blank line between them, so in Markdown they flow into one
    // paragraph.
    for (const auto& line : NoteLines(r)) out += MarkdownCell(line) + "\n";
    const auto kernel_lines = KernelComparisonLines(r);
    if (!kernel_lines.empty()) {
        // The blank lines before and after the bullets keep the list apart from the title and the
        // verdict notes that follow.
        out += std::string("\n") + kKernelComparisonTitle + "\n\n";
        for (const auto& line : kernel_lines) out += "- " + MarkdownCell(line) + "\n";
        out += "\n";
        for (const auto& line : KernelVerdictNotes(r)) out += MarkdownCell(line) + "\n";
    }
    const auto differences = DifferenceRows(r);
    if (!differences.empty()) {
        // The difference rows already hold four cells, matching the four headings and the "llrl"
        // alignment.
        out += std::string("\n") + kDifferenceTitle + "\n\n" +
               MarkdownTable({"region", "kernels", "pixels", "note"}, differences, "llrl");
    }
    const Comparison& c = r.comparison;
    if (!c.given) return out;
    out += "\n";
    for (const auto& line : ComparisonLines(c)) out += MarkdownCell(line) + "\n";
    // The comparison rows are passed straight to the table, and their thirteen cells match the
    // headings.
    out += "\n" + MarkdownTable(std::vector<std::string>(kComparisonColumns,
                                                         kComparisonColumns + kComparisonColumnCount),
                                ComparisonRows(c, "\u2013"), kComparisonAlign);
    out += "\n";
    for (const auto& line : ComparisonNotes(c)) out += MarkdownCell(line) + "\n";
    return out;
}
