// The run's document: the lines above the table, the programs' table built from one
// column list, its legend and notes, the kernels against each other, the pixel
// differences and the comparison with a saved result; the console and Markdown render it.
#include "run_document.h"
#include "run_outputs.h"
#include "system.h"


// Counts the rounds actually timed, not the rounds planned, so a run stopped early reports what it
// has. Each noun takes its plural unless its count is 1, so 5 rounds and 1 warm-up give "5 timed
// runs after 1 warm-up", and 0 warm-ups gives "0 warm-ups".
static std::string RunsText(const Report& r) {
    return Format("%d timed run%s after %d warm-up%s", r.record.rounds_done, r.record.rounds_done == 1 ? "" : "s",
                  r.record.warmup, r.record.warmup == 1 ? "" : "s");
}

// A rate of zero or below means there is no counter to report, so it prints "none". A rate of 2e9
// Hz prints as "2000.0 MHz".
static std::string TscRateText(const Machine& m) {
    return m.tsc_hz > 0 ? Format("%.1f MHz", m.tsc_hz / 1e6) : std::string("none");
}

// Uses the user's label when one was given and otherwise falls back to the processor's brand
// string, so the heading always names the run.
std::string RunLabel(const Report& r) {
    return ShownField(r.options.label.empty() ? r.machine.processor : r.options.label);
}

// The processor as people name it: its model, with the brand string where that says
// something the model does not.
static std::string ProcessorWords(const Report& r) {
    // Neither string is guaranteed. With no model it shows the brand string; with no brand string,
    // or a brand that already appears inside the model, it shows the model once; otherwise it
    // shows both, the brand in brackets.
    const std::string model = ProcessorModelName(r.result.cpu);
    const std::string& brand = r.machine.processor;
    if (model.empty()) return ShownField(brand);
    // model.find(brand) is a substring test. A brand equal to the model, or contained in it, would
    // only repeat it.
    if (brand.empty() || model.find(brand) != std::string::npos) return ShownField(model);
    return ShownField(model) + " (" + ShownField(brand) + ")";
}

// An empty kProcessorClockName (its first char is 0) means processor time is not measured on this
// build, so the text says so instead of naming a second clock.
static std::string ClocksText() {
    return std::string(kClockWords) + " (" + kClockName + ")" +
           (kProcessorClockName[0] ? std::string("; ") + kProcessorClockWords + " (" + kProcessorClockName + ")"
                                   : std::string("; processor time: not measured"));
}

// The lines above the table in the files and the wide view, headed by the suite's version
// and the label: the machine, the clocks, the order and everything else a reader of the
// file may need; the clocks by name and by the system's own name for them.
std::vector<std::string> HeaderLines(const Report& r) {
    const Machine& m = r.machine;
    // The title line is built the same way as the console's first line, so both views open with
    // the same words.
    std::vector<std::string> lines = {std::string("bench-suite ") + kSuiteVersion + ": " + RunLabel(r)};
    lines.push_back(Format("%d x %d, %d iterations per point, %s; clocks: ", kScreenWidth, kScreenHeight,
                           kMaxIterations, RunsText(r).c_str()) +
                    ClocksText());
    // Reports the 3DNow! answer together with m.probe, how it was found, and whether the kernels
    // are assembly or portable.
    lines.push_back("processor: " + ProcessorWords(r) + "; 3DNow!: " + (m.has_3dnow ? "yes" : "no") +
                    " (" + m.probe + "); kernels: " + (m.assembly ? "assembly" : "portable C++") +
                    "; time-stamp counter: " + TscRateText(m));
    lines.push_back(CoreClockText(m.core_clock, m.tsc_hz, m.counter_counts_cycles));
    lines.push_back("system: " + ShownField(m.os) + "; built with " + m.compiler);
    // The seed is printed only for interleaved runs, where it fixes the shuffle. The cast to
    // unsigned matches %u.
    lines.push_back((r.options.interleaved
                         ? Format("order: interleaved rounds, shuffled with seed %u",
                                  static_cast<unsigned>(r.record.seed))
                         : std::string("order: sequential, every run of one program before the next")) +
                    "; affinity: " + r.affinity);
    return lines;
}

// The lines above the table on the console: the label, the processor, the runs and the
// clock, in three lines.
static std::vector<std::string> ConsoleHeaderLines(const Report& r) {
    const Machine& m = r.machine;
    // The console gets only the core clock's rate, and only when one was measured (hz above 0).
    // The files get the full CoreClockText line instead.
    std::string processor = "processor: " + ProcessorWords(r) + "; 3DNow!: " + (m.has_3dnow ? "yes" : "no");
    if (m.core_clock.hz > 0) processor += Format("; core clock %.1f MHz", m.core_clock.hz / 1e6);
    return {std::string("bench-suite ") + kSuiteVersion + ": " + RunLabel(r), processor,
            RunsText(r) + ", timed by " + kClockWords};
}

// What must stand out above the table wherever it is read: a run cut short, an emulated
// processor.
static std::vector<std::string> WarningLines(const Report& r) {
    std::vector<std::string> lines;
    // An interrupted run comes first, then the emulation warning with the evidence for it.
    // RunDocument adds these lines with no view given.
    if (r.record.interrupted) lines.push_back(InterruptedText(r.record.rounds_done, r.record.rounds_planned));
    if (r.machine.emulated)
        lines.push_back("EMULATED PROCESSOR: the times and cycles are emulated, not comparable (" +
                        ShownField(r.machine.emulation_evidence) + ")");
    return lines;
}

namespace {

// The programs' table: the figures of kFigures, with the run's own columns among them. The
// first figures (cycles/iter, ns/iter, +/-MAD) show everywhere, the rest in the files.
constexpr size_t kFiguresOnConsole = 3;

// Recognises the spread figure by comparing its value function with RelativeMadPercent. That
// figure bypasses FigureText, so a zero spread still prints as a number.
std::string FigureCell(const Figure& f, const ProgramResult& p, const char* none) {
    // The spread is a figure at 0 too (a single run), and its cell marks an unstable program.
    if (f.value == RelativeMadPercent)
        return Format(f.format, f.value(p)) + (UnstableReason(p).empty() ? "" : " !");
    return FigureText(f.value(p), f.format, none);
}

std::string PictureCell(const ProgramResult& p) {
    // picture_matches has three states: below 0 means the picture was not compared, 0 means it
    // differs, above 0 means it matches.
    return p.picture_matches < 0 ? "not compared" : p.picture_matches ? "matches" : "DIFFERS";
}

}  // namespace

// Columns and cells are built by the same loop shape: program, figures 0 to 2, speed, picture, the
// remaining figures, then outside. Speed and picture are inserted just before figure index
// kFiguresOnConsole, so they appear only if kFigureCount exceeds that index.
DocTable ResultTable(const Report& r, const char* none) {
    DocTable t;
    t.columns.push_back({"program", 'l', kEverywhere});
    for (size_t f = 0; f < kFigureCount; ++f) {
        if (f == kFiguresOnConsole) {
            t.columns.push_back({"speed", 'r', kEverywhere});
            t.columns.push_back({"picture", 'l', kEverywhere});
        }
        t.columns.push_back({kFigures[f].name, 'r', f < kFiguresOnConsole ? kEverywhere : kInFiles});
    }
    t.columns.push_back({"outside", 'r', kInFiles});
    for (const ProgramResult& p : r.result.programs) {
        std::vector<std::string> row = {p.program};
        // An unavailable program's row holds only its name and one cell. UnavailableLines, added
        // after the table, gives the reason.
        if (!p.available) {
            row.push_back("unavailable (below)");
            t.rows.push_back(row);
            continue;
        }
        // This loop must mirror the column loop above it exactly. Inserting a cell in one and not
        // the other shifts every later cell under the wrong heading.
        for (size_t f = 0; f < kFigureCount; ++f) {
            if (f == kFiguresOnConsole) {
                row.push_back(FormatNumber("%.3f", SpeedAgainstFastest(r, p)));
                row.push_back(PictureCell(p));
            }
            row.push_back(FigureCell(kFigures[f], p, none));
        }
        // The outside share exists only where the empty-kernel sweep ran for the program's view;
        // otherwise the cell gets the none marker. A share of 0.0123 prints as "1.230%".
        row.push_back(r.region_measured[p.region] ? Format("%.3f%%", 100.0 * OutsideShare(r, p)) : std::string(none));
        t.rows.push_back(row);
    }
    return t;
}

// The order here must match the fields written per row. CsvWhoFields gives label and processor;
// CsvProgramNameFields gives program, kernel, view and available; AppendCsvFigureFields gives the
// rest. FormatCsv appends "interrupted" last.
std::vector<std::string> CsvProgramHeader() {
    // The table's order: the picture's verdict after the figures people compare first.
    std::vector<std::string> header = {"label", "processor", "program", "kernel", "view", "available"};
    for (size_t f = 0; f < kFigureCount; ++f) {
        // picture_matches sits before figure index kFiguresOnConsole whether or not that figure
        // has a CSV name, just as AppendCsvFigureFields writes it. Figures without a CSV name get
        // no column.
        if (f == kFiguresOnConsole) header.push_back("picture_matches");
        if (kFigures[f].csv) header.push_back(kFigures[f].csv);
    }
    header.push_back("core_clock_mhz");
    return header;
}

// Built once per run; FormatCsv prepends it to every row.
std::string CsvWhoFields(const std::string& label, const std::string& processor) {
    std::string fields;
    AppendCsvFields({ShownField(label), ShownField(processor)}, &fields);
    return fields;
}

std::string CsvProgramNameFields(const ProgramResult& p) {
    std::string fields;
    // A negative kernel or region index leaves its field empty instead of indexing the name
    // tables.
    AppendCsvFields({ShownField(p.program), p.kernel >= 0 ? kKernelNames[p.kernel].short_name : "",
                     p.region >= 0 ? kRegionNames[p.region].short_name : "", p.available ? "yes" : "no"},
                    &fields);
    return fields;
}

// Writes the name fields, then the figure fields. The caller supplies the comma between the who
// fields and these.
void AppendCsvProgramFields(const ProgramResult& p, double core_hz, std::string* out) {
    *out += CsvProgramNameFields(p);
    AppendCsvFigureFields(p, core_hz, out);
}

// Each field is preceded by its own comma. An unavailable program keeps every comma with empty
// fields, so its row still lines up with the header.
void AppendCsvFigureFields(const ProgramResult& p, double core_hz, std::string* out) {
    for (size_t f = 0; f < kFigureCount; ++f) {
        if (f == kFiguresOnConsole) {
            *out += ',';
            *out += !p.available || p.picture_matches < 0 ? "" : p.picture_matches ? "yes" : "no";
        }
        if (!kFigures[f].csv) continue;
        *out += ',';
        if (p.available) AppendCsvField(FigureDigits(kFigures[f], p), out);
    }
    *out += ',';
    // The run's core clock in MHz is repeated on every row, so 450e6 Hz gives 450 in CSV form.
    if (p.available) AppendCsvField(CsvFigure(core_hz / 1e6), out);
}

// The measure the speed column rests on, per view: "core cycles", or "detail: core
// cycles, whole: wall time" where the views differ.
static std::string SpeedMeasure(const Report& r) {
    std::string text, first;
    bool alike = true;
    // Only views with at least one available program count. If they all rest on the same measure,
    // the bare name is returned; otherwise each view is listed. With no timed view at all, the
    // result is empty.
    for (int region = 0; region < kRegionCount; ++region) {
        bool timed = false;
        for (const ProgramResult& p : r.result.programs) timed = timed || (p.available && p.region == region);
        if (!timed) continue;
        const std::string name = MeasureName(RegionMeasure(r, region).measure);
        if (first.empty()) first = name;
        // alike stays true only while every counted view's measure name equals the first one's.
        alike = alike && name == first;
        text += (text.empty() ? "" : ", ") + std::string(kRegionNames[region].short_name) + ": " + name;
    }
    return alike ? first : text;
}

// The console's one-line legend; the files carry the full NoteLines instead.
std::vector<std::string> LegendLines(const Report& r) {
    return {"cycles/iter: core cycles per iteration, to compare processors; +/-MAD: the "
            "runs' spread (! unstable); speed: the view's fastest / this, on " + SpeedMeasure(r) +
            "; --wide: more"};
}

std::vector<std::string> UnstableLines(const Report& r) {
    std::vector<std::string> lines;
    // Unavailable programs are skipped, so only programs that ran can be listed as unstable, with
    // their reasons.
    for (const ProgramResult& c : r.result.programs) {
        if (!c.available) continue;
        const std::string reason = UnstableReason(c);
        if (!reason.empty()) lines.push_back("unstable: " + c.program + ": " + reason);
    }
    return lines;
}

// What every column means, and the empty-kernel sweep the outside share comes from.
// The unstable programs on the console: one line for all of them; why each one is
// unstable is in the wide view and the files.
static std::vector<std::string> ConsoleUnstableLines(const Report& r) {
    // Collects the unstable programs' names, comma-separated, and returns nothing when there are
    // none. The percentage is kUnstableRelativeMad times 100 with no decimals: 0.05 would print as
    // "5 %".
    std::string names;
    for (const ProgramResult& c : r.result.programs) {
        if (c.available && !UnstableReason(c).empty()) names += (names.empty() ? "" : ", ") + c.program;
    }
    if (names.empty()) return {};
    return {"unstable (! under +/-MAD): " + names +
            Format(": the runs' spread is above %.0f %%; close other programs, or ask for more runs "
                   "(why, for each: --wide)",
                   100 * kUnstableRelativeMad)};
}

std::vector<std::string> NoteLines(const Report& r) {
    std::vector<std::string> lines = {
        "speed: the fastest median on the view / this median, on " + SpeedMeasure(r) +
        " (the measure the kernels' verdicts rest on). outside: the share of the render "
        "spent outside the kernel (the same sweep with an empty kernel). picture: byte for byte "
        "against the reference (x87: the portable forms; 3DNow!: the binary32 models).",
        "ticks/iter: time-stamp counter ticks per iteration (median). Where the counter runs at "
        "the core clock (K6-2, K6-III, Athlon, Athlon XP, or any processor held at a fixed "
        "clock) these are clock cycles per iteration; current processors count at a constant "
        "reference rate, which differs from the core clock whenever the clock changes.",
        "cycles/iter: core clock cycles per iteration (median), the figure to compare between "
        "processors: each run's processor time (else its wall time) at the core clock that a "
        "chain of dependent adds of known latency measured just before and after it. Under "
        "emulation it means nothing.",
        Format("+/-MAD: the median absolute deviation of the runs, relative to the median; ! marks "
               "an unstable program (above %.0f %%). Outliers lie beyond %.0f scaled MADs of the median.",
               100 * kUnstableRelativeMad, kOutlierScaledMads)};
    // One entry per measured view, its median in seconds to six decimals, for example
    // "empty-kernel sweep, median of 5 runs: detail 0.012345 s, whole 0.100000 s". The separator
    // turns from a space into ", " after the first entry.
    std::string nothing = Format("empty-kernel sweep, median of %d runs:", r.record.empty_sweep_runs);
    const char* separator = " ";
    for (int g = 0; g < kRegionCount; ++g) {
        if (!r.region_measured[g]) continue;
        nothing += Format("%s%s %.6f s", separator, kRegionNames[g].short_name, r.empty_sweep[g].median);
        separator = ", ";
    }
    // With no sweep runs the line would list nothing, so it is dropped.
    if (r.record.empty_sweep_runs > 0) lines.push_back(nothing);
    return lines;
}

DocTable DifferenceTable(const Report& r) {
    DocTable t;
    t.columns = {{"view", 'l', kEverywhere}, {"kernels", 'l', kEverywhere}, {"pixels", 'r', kEverywhere},
                 {"note", 'l', kEverywhere}};
    for (const PairDifference& d : r.differences) {
        // The second kernel of a pair is always the next entry after first_kernel in kKernelNames.
        t.rows.push_back({kRegionNames[d.region].short_name,
                          std::string(kKernelNames[d.first_kernel].short_name) + " vs " +
                              kKernelNames[d.first_kernel + 1].short_name,
                          std::to_string(d.pixels), d.note});
    }
    return t;
}

// The ratio text shared by the kernels' explanation; it describes the direction of the ratio.
const char* const kKernelRatio = "the first kernel's / the second's, in the measure tested";

std::vector<std::string> KernelComparisonLines(const Report& r) {
    std::vector<std::string> lines;
    // Each comparison's note is its own line, for the file views.
    for (const KernelComparison& k : r.kernel_comparisons) lines.push_back(k.note);
    return lines;
}

// One line a verdict for the console: "x87b vs x87a, whole view: x87b faster, ratio 0.982
// (0.976-0.989)", the ratio and interval on the measure the verdict rests on.
static std::vector<std::string> KernelVerdictLines(const Report& r) {
    std::vector<std::string> lines;
    for (const KernelComparison& k : r.kernel_comparisons) {
        const std::string kernel = kKernelNames[k.kernel].short_name;
        const std::string verdict = k.test.verdict;
        // Only "faster" and "slower" get the kernel's name in front, as in "x87b faster"; any
        // other verdict stands alone.
        std::string line = kernel + " vs " + kKernelNames[k.base_kernel].short_name + ", " +
                           kRegionNames[k.region].short_name + " view: " +
                           (verdict == "faster" || verdict == "slower" ? kernel + " " + verdict : verdict);
        // Where no test could be made, why in a few words ("too few runs"); a test's own
        // reason shows in its interval.
        const std::string& why = k.test.reason;
        // compare(0, n, ...) == 0 is a prefix test. The reason is cut at " for ", dropping its
        // detail; without " for ", find returns npos and the whole reason is kept.
        if (why.compare(0, 12, "too few runs") == 0 || why.compare(0, 10, "no samples") == 0)
            line += ", " + why.substr(0, why.find(" for "));
        // A ratio or lower bound of zero or below means there is none, so that part is left out.
        if (k.test.ratio > 0) line += Format(", ratio %.3f", k.test.ratio);
        if (k.test.low > 0) line += Format(" (%.3f-%.3f)", k.test.low, k.test.high);
        lines.push_back(line);
    }
    return lines;
}

// What the ratios, intervals and verdicts mean in general: `thresholds` says which
// threshold goes with which measure.
static std::vector<std::string> VerdictExplanation(const std::string& ratio,
                                                   const std::vector<std::string>& thresholds) {
    // The interval's level comes from kTestLevel: a level of 0.01 prints as "99 %".
    std::vector<std::string> lines = {
        "ratio: " + ratio + ", of the medians; " + Format("%g %%", 100 * (1 - kTestLevel)) +
            " interval: the Hodges-Lehmann interval of the ratio; p: the two-sided p-value of the "
            "Mann-Whitney U test of the runs. " +
            Format("faster or slower only where p is below %g", kTestLevel) +
            " and the whole interval lies beyond the threshold from 1; otherwise within noise.",
        "The test and the interval use the runs' core cycles where both sides measured them, else "
        "their processor time where both measured it (it leaves out the time other processes held "
        "the processor), else their wall time."};
    // The measure-specific threshold lines follow the general text.
    lines.insert(lines.end(), thresholds.begin(), thresholds.end());
    return lines;
}

// The general explanation, then what each verdict here rested on, per name (DecisionLines).
static std::vector<std::string> VerdictNotes(const std::vector<std::string>& explanation,
                                             const std::vector<std::pair<std::string, std::string>>& decided) {
    // DecisionLines turns each name and basis pair into the lines that follow the explanation.
    std::vector<std::string> lines = explanation;
    for (const std::string& line : DecisionLines(decided)) lines.push_back(line);
    return lines;
}

static std::vector<std::pair<std::string, std::string>> KernelDecisions(const Report& r) {
    std::vector<std::pair<std::string, std::string>> decided;
    // Names each comparison as, for example, "x87b against x87a on the whole view", paired with
    // what its verdict rested on.
    for (const KernelComparison& k : r.kernel_comparisons)
        decided.push_back({std::string(kKernelNames[k.kernel].short_name) + " against " +
                               kKernelNames[k.base_kernel].short_name + " on the " +
                               kRegionNames[k.region].short_name + " view",
                           k.decided});
    return decided;
}

static std::vector<std::string> KernelVerdictExplanation() {
    return VerdictExplanation(kKernelRatio,
                              {Format("The threshold is %g %%: the kernels are timed round by round in the "
                                      "same process.", 100 * kPracticalThreshold)});
}

// Joins the explanation and the decisions in one list. RunDocument adds the same two parts
// separately: the explanation only in the files, the decisions in every view.
std::vector<std::string> KernelVerdictNotes(const Report& r) {
    return VerdictNotes(KernelVerdictExplanation(), KernelDecisions(r));
}

static std::vector<std::pair<std::string, std::string>> ComparisonDecisions(const Comparison& c) {
    std::vector<std::pair<std::string, std::string>> decided;
    // Between runs each decision is keyed by program name alone.
    for (const ComparedProgram& p : c.programs) decided.push_back({p.program, ComparedDecided(p)});
    return decided;
}

// Between runs the measure changes the threshold: core cycles where both sides have them.
static std::vector<std::string> BetweenRunsExplanation() {
    // Two thresholds are given, one for core cycles and one for time, since the comparison uses
    // whichever measure both sides share.
    return VerdictExplanation(
        "this run / the base (below 1: this run is faster)",
        {Format("Between runs the threshold is %g %% on core cycles (the clock measured with each run "
                "takes out most of the machine's change of speed between runs) and %g %% on time; "
                "no test where a result holds no runs' samples.",
                100 * kBetweenRunsCyclesThreshold, 100 * kBetweenRunsThreshold)});
}

static std::vector<std::string> BetweenRunsNotes(const Comparison& c) {
    return VerdictNotes(BetweenRunsExplanation(), ComparisonDecisions(c));
}

std::vector<std::string> ComparisonLines(const Comparison& c) {
    std::vector<std::string> lines;
    // Always returns at least this first line, because RunDocument uses lines[0] as the section's
    // heading. A differing processor is shouted in capitals.
    lines.push_back("compared with " + ShownField(c.base.file) + ": processor " + ShownField(c.base.processor) +
                    (c.same_processor ? " (the same as this run's)"
                                      : " (ANOTHER PROCESSOR than this run's)") +
                    (c.base.os.empty() ? "" : "; system " + ShownField(c.base.os)));
    // An interrupted base gets its own line, second.
    if (c.base.interrupted)
        lines.push_back("the base: " + InterruptedText(c.base.rounds_done, c.base.rounds_planned));
    return lines;
}

// The figures per iteration of kFigures: each side's, for the files.
static bool PerIterationFigure(const Figure& f) {
    const std::string name = f.name;
    // A suffix test: "cycles/iter" passes, while a name that is only "/iter", or shorter, does
    // not.
    return name.size() > 5 && name.compare(name.size() - 5, 5, "/iter") == 0;
}

DocTable ComparisonTable(const Comparison& c, const Result& run, const char* none) {
    DocTable t;
    // The fixed test columns come first, then a base column and a this-run column for each
    // per-iteration figure, shown only in the files.
    t.columns = {{"program", 'l', kEverywhere}, {"measure", 'l', kEverywhere}, {"ratio", 'r', kEverywhere},
                 {"99 % interval", 'r', kEverywhere}, {"p", 'r', kEverywhere}, {"verdict", 'l', kEverywhere}};
    for (const Figure& f : kFigures) {
        if (!PerIterationFigure(f)) continue;
        t.columns.push_back({std::string("base ") + f.name, 'r', kInFiles});
        t.columns.push_back({f.name, 'r', kInFiles});
    }
    for (const ComparedProgram& p : c.programs) {
        const SampleComparison& test = p.test;
        // The p-value is shown only when both sides had samples; otherwise the cell gets the none
        // marker.
        const bool tested = test.count > 0 && test.base_count > 0;
        std::vector<std::string> row = {
            p.program, MeasureWord(p.deciding.measure), FigureText(test.ratio, "%.3f", none),
            test.low > 0 ? Format("%.3f-%.3f", test.low, test.high) : std::string(none),
            tested ? FormatNumber("%.2g", test.p) : std::string(none), test.verdict};
        for (const Figure& f : kFigures) {
            if (!PerIterationFigure(f)) continue;
            // Each side's figure is found by its own index: base_index into the base's programs,
            // run_index into this run's.
            row.push_back(FigureText(f.value(c.base.programs[p.base_index]), f.format, none));
            row.push_back(FigureText(f.value(run.programs[p.run_index]), f.format, none));
        }
        t.rows.push_back(row);
    }
    return t;
}

// Used both by RunDocument's comparison section and by ComparisonNotes.
static const char kTestedLegend[] =
    "measure: what the test compared per iteration (cycles: core cycles; cpu: processor time; wall: "
    "wall time); ratio: this run's median / the base's on it, with its interval";

// What else the comparison found: a shift of every program alike, programs on one side only.
static std::vector<std::string> ComparisonFindings(const Comparison& c) {
    std::vector<std::string> lines;
    // Joins names with ", ", each passed through ShownField.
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

std::vector<std::string> ComparisonNotes(const Comparison& c) {
    // The same content as RunDocument's comparison notes, gathered into one list.
    std::vector<std::string> lines = BetweenRunsNotes(c);
    lines.push_back(kTestedLegend);
    for (const ComparedProgram& p : c.programs) lines.push_back(ComparedNote(p));
    for (const std::string& line : ComparisonFindings(c)) lines.push_back(line);
    return lines;
}

// ---- The run's document ----

Document RunDocument(const Report& r, const char* none) {
    // Sections are added in reading order. Some are marked for the console only, some for the
    // files only, and the rest, such as warnings and unavailable programs, are added with no view
    // given.
    Document doc;
    AddLines(&doc, ConsoleHeaderLines(r), kOnConsole);
    AddLines(&doc, HeaderLines(r), kInFiles);
    AddLines(&doc, WarningLines(r));
    AddTable(&doc, ResultTable(r, none));
    AddLines(&doc, UnavailableLines(r.result.programs));
    AddLines(&doc, LegendLines(r), kOnConsole);
    AddLines(&doc, ConsoleUnstableLines(r), kOnConsole);
    AddLines(&doc, UnstableLines(r), kInFiles);
    AddLines(&doc, NoteLines(r), kInFiles);
    // The console gets one verdict line per comparison. The files get each note and the general
    // explanation. The decisions are added with no view given.
    if (!r.kernel_comparisons.empty()) {
        AddHeading(&doc, "kernels against each other on the same view (ratio of medians, 99 % interval):",
                   kOnConsole);
        AddList(&doc, KernelVerdictLines(r), kOnConsole);
        AddHeading(&doc, "kernels against each other on the same view (per picture):", kInFiles);
        AddList(&doc, KernelComparisonLines(r), kInFiles);
        AddLines(&doc, KernelVerdictExplanation(), kInFiles);
        AddLines(&doc, DecisionLines(KernelDecisions(r)));
    }
    if (!r.differences.empty()) {
        AddHeading(&doc, "pixels that differ between the kernels of one precision:", kInFiles);
        AddTable(&doc, DifferenceTable(r), kInFiles);
    }
    const Comparison& c = r.comparison;
    if (c.given) {
        const std::vector<std::string> lines = ComparisonLines(c);
        // The first comparison line becomes the section heading and the rest follow as plain
        // lines, which is why ComparisonLines must return at least one line.
        AddHeading(&doc, lines[0]);
        AddLines(&doc, std::vector<std::string>(lines.begin() + 1, lines.end()));
        AddTable(&doc, ComparisonTable(c, r.result, none));
        AddLines(&doc, BetweenRunsExplanation(), kInFiles);
        AddLines(&doc, {kTestedLegend}, kInFiles);
        AddLines(&doc, DecisionLines(ComparisonDecisions(c)));
        std::vector<std::string> notes;
        // One note per compared program, listed in the files.
        for (const ComparedProgram& p : c.programs) notes.push_back(ComparedNote(p));
        AddList(&doc, notes, kInFiles);
        AddLines(&doc, ComparisonFindings(c));
    }
    return doc;
}

// The console marks a missing value with "-" and honours the wide option.
std::string FormatTable(const Report& r) { return ConsoleDocument(RunDocument(r, "-"), r.options.wide); }

// Markdown marks a missing value with an en dash and has no wide switch.
std::string FormatMarkdown(const Report& r) { return MarkdownDocument(RunDocument(r, "\u2013")); }
