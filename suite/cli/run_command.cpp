// bench-suite's run as a command: a list of phases, each a function below.
#include "run_command.h"

#include "command.h"
#include "options.h"
#include "document.h"
#include "run_outputs.h"
#include "progress.h"
#include "result_file.h"
#include "runner.h"
#include "system.h"
#include "tsc.h"
#include "unicode_text.h"

namespace {

// ---- What a person reads while the run goes on ----

// The status line: shown between renders only, never while one is timed. On a terminal it
// is one line rewritten in place, cleared before any other line is written.
struct Status {
    bool terminal = false;
    double last = -1;   // when it was last shown; -1: never
    size_t length = 0;  // the length of the line on the terminal now; 0: none
};
Status g_status;

// Each line wrapped at the console's width, its continuation indented; the status line cleared first.
void Say(const std::string& text) {
    WriteError(ClearStatusText(g_status.terminal, g_status.length) + ConsoleLines(text));
    g_status.length = 0;
}

void ShowStatus(const std::string& status) {
    const double now = ClockSeconds();
    if (!ShowStatusNow(g_status.terminal, now, g_status.last)) return;
    WriteError(StatusText(g_status.terminal, status, g_status.length));
    g_status.last = now;
    if (g_status.terminal) g_status.length = status.size();
}

// A step of the run: on a terminal the status line, so that the report's screen stays
// whole; redirected, a line of the log.
void ShowStep(const std::string& text) {
    if (!g_status.terminal) {
        Say(text);
        return;
    }
    std::string line = text.substr(0, text.find('\n'));
    // The status line must never wrap: cut to the console's width.
    while (DisplayWidth(line) >= kConsoleWidth) line.erase(line.size() - 1);
    WriteError(StatusText(true, line, g_status.length));
    g_status.length = line.size();
}

// The observer's functions: the console's state is this file's own, so the context is null.
void SayToConsole(void*, const std::string& text) { Say(text); }
void ShowStatusOnConsole(void*, const std::string& text) { ShowStatus(text); }
void ShowStepOnConsole(void*, const std::string& text) { ShowStep(text); }
const RunObserver kConsoleObserver = {nullptr, SayToConsole, ShowStatusOnConsole, ShowStepOnConsole};

// ---- The phases ----

// The command line: the options, or the exit code when the command ends here (--help,
// --version, a bad option or an output that cannot be written).
bool ReadCommandLine(int argc, char** argv, Options* options, int* status) {
    std::string error = ParseOptions(argc, argv, options);
    *status = 0;
    if (error.empty() && options->help) {
        WriteOutput(UsageText());
        return false;
    }
    if (error.empty() && options->version) {
        WriteOutput(std::string("bench-suite ") + kSuiteVersion + "\n");
        return false;
    }
    if (error.empty()) error = CheckOutputs(*options);
    if (error.empty()) return true;
    Say("bench-suite: " + error + "\n");
    *status = 2;
    return false;
}

// The programs this run will time: selected, and executable here. None is an error
// before any work, with each program's reason.
std::string ProgramsThatRun(const Options& options, const Machine& machine, const Sampler& sampler,
                            std::vector<std::string>* programs) {
    std::string reasons;
    for (const ProgramPick& p : SelectedPrograms(options)) {
        const bool built = sampler.built(sampler.context, p.kernel);
        const std::string reason = Unavailability(p.kernel, built, machine);
        if (reason.empty()) programs->push_back(ProgramName(p.kernel, p.region));
        else reasons += "\n  " + ProgramName(p.kernel, p.region) + ": " + reason;
    }
    if (!programs->empty()) return "";
    return "nothing selected can run here:" + reasons;
}

// The saved result --compare names, read before any work. Returns "" or a message.
std::string ReadSavedResult(const Options& options, const std::vector<std::string>& programs,
                            Result* saved) {
    if (options.compare.empty()) return "";
    const std::string error = LoadSavedResult(options.compare, programs, saved);
    return error.empty() ? "" : "--compare: " + error;
}

// A seed from the clock; the outputs name it, so that --seed repeats the order.
uint32_t SeedFromClock() {
    const double now = ClockSeconds();
    return static_cast<uint32_t>(static_cast<uint64_t>((now - static_cast<uint64_t>(now)) * 1e9) %
                                 1000000000u);
}

// The run itself, with the first Ctrl-C letting the render under way finish; the
// counter's rate against the clock over every render of it.
RunOutcome TimeTheRun(const Sampler& sampler, Report* report) {
    const double start = ClockSeconds();
    const uint64_t start_ticks = ReadTsc();
    g_status.terminal = ErrorIsTerminal();
    FinishRenderOnInterrupt(true);
    const RunOutcome outcome = RunPrograms(sampler, kConsoleObserver, report);
    // The outputs take moments to write: Ctrl-C there stops at once.
    FinishRenderOnInterrupt(false);
    if (outcome != kRunComplete) return outcome;
    const uint64_t ticks = ReadTsc() - start_ticks;
    const double seconds = ClockSeconds() - start;
    if (report->options.time_limit > 0)
        Say(Format("bench-suite: the run took %.0f s of the time limit of %.0f s\n", seconds,
                          report->options.time_limit));
    Machine& machine = report->machine;
    if (machine.has_tsc && seconds > 0) machine.tsc_hz = static_cast<double>(ticks) / seconds;
    return outcome;
}

// The run's identity in its result, the kernels against each other, their pictures
// against each other, and the run against the saved result.
void Compare(Report* report, const Result& saved) {
    RecordIdentity(report);
    CompareKernels(report);
    FindPairDifferences(report);
    if (!report->options.compare.empty()) report->comparison = CompareWithSavedResult(*report, saved);
}

// --images: each program's picture, and the marked differences of each pair. Returns the
// messages of those that could not be written.
std::vector<std::string> WriteImages(const Report& report) {
    std::vector<std::string> errors;
    const std::string& folder = report.options.images;
    if (folder.empty()) return errors;
    for (size_t i = 0; i < report.result.programs.size(); ++i) {
        const ProgramResult& p = report.result.programs[i];
        if (!p.available) continue;
        const std::string error =
            WritePngAtomically(folder + "/" + ProgramPictureName(p.kernel, p.region), report.pictures[i]);
        if (!error.empty()) errors.push_back(error);
    }
    for (const PairDifference& d : report.differences) {
        const std::string error =
            WritePngAtomically(folder + "/" + DifferencePictureName(d.first_kernel, d.region), d.marked);
        // The first pair that cannot be written ends the pairs' files.
        if (!error.empty()) {
            errors.push_back(error);
            break;
        }
    }
    return errors;
}

// The HTML page's pictures, in the folder beside it, before the page that links them.
// Returns the messages of those that could not be written.
std::vector<std::string> WritePagePictures(const Report& report) {
    std::vector<std::string> errors;
    const std::string folder = PageFolder(HtmlPagePath(report.options));
    if (folder.empty()) return errors;
    // Made only now that there is something to put in it (a run stopped before its first
    // round leaves nothing behind); that it can be made was checked before the run.
    const std::string made = MakeImageFolder(folder, "--html");
    if (!made.empty()) return {made};
    for (const NamedPng& p : RunPictures(report, true)) {
        const std::string error = WriteFileAtomically(folder + "/" + p.file, p.png);
        if (!error.empty()) errors.push_back(error);
    }
    return errors;
}

// The images and every output; the exit code.
int WriteResults(const Report& report) {
    int status = 0;
    for (const ProgramResult& p : report.result.programs) {
        if (p.available && p.picture_matches == 0) status = 1;
    }
    std::vector<std::string> errors = WriteImages(report);
    for (const std::string& e : WritePagePictures(report)) errors.push_back(e);
    std::vector<Output> outputs = report.options.outputs;
    FormatOutputs(&outputs, FormatRunOutput, report);
    for (const std::string& e : WriteCommandOutputs(outputs, FormatTable(report))) errors.push_back(e);
    for (const std::string& e : errors) Say("bench-suite: " + e + "\n");
    if (!errors.empty()) status = 1;
    else if (report.record.interrupted) status = kInterruptedStatus;
    if (status == 1 && errors.empty()) Say("bench-suite: a picture differs from its reference\n");
    return status;
}

}  // namespace

int RunSuiteCommand(int argc, char** argv, const Sampler& sampler) {
    Report report;
    int status = 0;
    if (!ReadCommandLine(argc, argv, &report.options, &status)) return status;
    const Options& options = report.options;
    report.machine = ReadMachine();
    std::vector<std::string> programs;
    std::string error = ProgramsThatRun(options, report.machine, sampler, &programs);
    Result saved;
    if (error.empty()) error = ReadSavedResult(options, programs, &saved);
    if (!error.empty()) {
        Say("bench-suite: " + error + "\n");
        return 2;
    }
    report.record = PlanRecord(options, report.machine.emulated, SeedFromClock());
    if (report.record.emulated)
        Say("bench-suite: emulated processor (" + report.machine.emulation_evidence +
                   "): the times and cycles are emulated, not comparable\n");
    report.affinity = PinToCurrentProcessor();
    sampler.prepare(sampler.context, &report.machine);
    if (!options.images.empty()) error = MakeImageFolder(options.images, "--images");
    if (!error.empty()) {
        Say("bench-suite: " + error + "\n");
        return 2;
    }
    switch (TimeTheRun(sampler, &report)) {
        case kRunTooShort: return 2;
        case kRunNothingKept: StopAsInterrupted(); return kInterruptedStatus;
        case kRunComplete: break;
    }
    Compare(&report, saved);
    return WriteResults(report);
}
