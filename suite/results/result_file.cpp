// Reading a saved result back and checking it, for --compare before any rendering and for
// merge.
#include "result_file.h"

#include "json_reader.h"
#include "result_format.h"
#include "system.h"

// A key as messages name it: "\"iterations\"".
static std::string Named(const char* key) { return std::string("\"") + key + "\""; }

// Finite too: "1e999" is well-formed JSON, but read as infinity it would end up in the
// comparison, and a JSON output cannot hold it.
static bool IsPositiveNumber(const Json& v) {
    return v.type == Json::kNumber && v.number > 0 && v.number <= 1.7976931348623157e308;
}

// A list of positive numbers, or null or nothing. Returns "" or what is wrong.
static std::string ReadSamples(const Json& samples, const std::string& what, std::vector<double>* out) {
    if (samples.type == Json::kNull) return "";
    if (samples.type != Json::kArray) return what + " is not a list";
    for (const Json& v : samples.items) {
        if (!IsPositiveNumber(v)) return what + " holds a value that is not a positive number";
        out->push_back(v.number);
    }
    return "";
}

// One entry of "results": "" when it is usable, else what is wrong with it.
static std::string ReadBaseProgram(const Json& r, SavedProgram* p) {
    if (r.type != Json::kObject) return "an entry of " + Named(key::kResults) + " is not an object";
    if (r[key::kProgram].type != Json::kString || r[key::kProgram].text.empty())
        return "an entry of " + Named(key::kResults) + " has no " + Named(key::kProgram) + " name";
    p->program = r[key::kProgram].text;
    const std::string where = " of " + p->program;
    if (r[key::kAvailable].type != Json::kBool)
        return Named(key::kAvailable) + where + " is not true or false";
    if (!r[key::kAvailable].boolean) return "";
    const Json& s = r[key::kSeconds];
    // Counts beyond 2^53 are not whole in a double and do not fit the 64-bit count.
    if (!IsPositiveNumber(r[key::kIterations]) || r[key::kIterations].number > 9007199254740992.0)
        return Named(key::kIterations) + where + " is not a positive number below 2^53";
    if (s.type != Json::kObject || !IsPositiveNumber(s[key::kMedian]) || !IsPositiveNumber(s[key::kMin]) ||
        !IsPositiveNumber(s[key::kMax]) || s[key::kMin].number > s[key::kMedian].number ||
        s[key::kMedian].number > s[key::kMax].number)
        return Named(key::kSeconds) + where + " has no positive median, min and max in order";
    const Json& ticks = r[key::kTscTicksPerIteration];
    if (ticks.type != Json::kNull && !IsPositiveNumber(ticks))
        return Named(key::kTscTicksPerIteration) + where + " is neither a positive number nor null";
    p->iterations = static_cast<int64_t>(r[key::kIterations].number);
    p->median = s[key::kMedian].number;
    p->min = s[key::kMin].number;
    p->max = s[key::kMax].number;
    p->ticks_per_iteration = ticks.type == Json::kNumber ? ticks.number : 0;
    const Json& cycles = r[key::kCyclesPerIteration];
    if (cycles.type != Json::kNull && !IsPositiveNumber(cycles))
        return Named(key::kCyclesPerIteration) + where + " is neither a positive number nor null";
    p->cycles_per_iteration = cycles.type == Json::kNumber ? cycles.number : 0;
    // Every timed run's seconds and processor seconds; older files have none.
    std::string error = ReadSamples(s[key::kSamples], Named(key::kSamples) + where, &p->samples);
    if (error.empty() && r[key::kProcessorSeconds].type == Json::kObject)
        error = ReadSamples(r[key::kProcessorSeconds][key::kSamples],
                            Named(key::kProcessorSeconds) + where,
                            &p->processor_samples);
    // Core cycles of each run; files before the clock reference have none.
    if (error.empty() && r[key::kCycles].type == Json::kObject)
        error = ReadSamples(r[key::kCycles][key::kSamples], Named(key::kCycles) + where,
                            &p->cycle_samples);
    // Cycles go with a count per run: a list of another length is not the same runs.
    if (error.empty() && !p->cycle_samples.empty() && p->cycle_samples.size() != p->samples.size())
        return Named(key::kCycles) + where + " holds another number of runs than " + Named(key::kSamples);
    const Json& matches = r[key::kPictureMatchesReference];
    p->picture_matches = matches.type == Json::kBool ? (matches.boolean ? 1 : 0) : -1;
    return error;
}

static std::string TextOr(const Json& v, const std::string& fallback) {
    return v.type == Json::kString ? v.text : fallback;
}

// The build and the processor's identity, where the file records them.
static void ReadIdentity(const Json& doc, SavedResult* base) {
    const Json& machine = doc[key::kMachine];
    const Json& suite = doc[key::kSuite];
    base->label = TextOr(machine[key::kLabel], "");
    base->suite_version = TextOr(doc[key::kSuiteVersion], "");
    base->kernels = TextOr(suite[key::kKernels], TextOr(machine[key::kBuild], ""));
    const Json& emulated = suite[key::kEmulated].type == Json::kBool ? suite[key::kEmulated] : machine[key::kEmulated];
    base->emulated = emulated.type == Json::kBool && emulated.boolean;
    base->emulation_evidence = TextOr(machine[key::kEmulationEvidence], "");
    base->tsc_hz = IsPositiveNumber(machine[key::kTscHz]) ? machine[key::kTscHz].number : 0;
    const Json& clock = machine[key::kCoreClock];
    base->core_hz = clock.type == Json::kObject && IsPositiveNumber(clock[key::kHz]) ? clock[key::kHz].number : 0;
    const Json& cpuid = machine[key::kCpuid];
    // Family, model and stepping as CPUID gives them: small whole numbers (anything else,
    // 1e300 say, must not reach the conversion to int).
    auto is_field = [](const Json& v) {
        return v.type == Json::kNumber && v.number >= 0 && v.number <= 65535 &&
               v.number == static_cast<double>(static_cast<int>(v.number));
    };
    if (cpuid.type == Json::kObject && is_field(cpuid[key::kFamily]) && is_field(cpuid[key::kModel]) &&
        is_field(cpuid[key::kStepping])) {
        base->cpuid = Format("%s family %d model %d stepping %d",
                             TextOr(cpuid[key::kVendor], "unknown vendor").c_str(),
                             static_cast<int>(cpuid[key::kFamily].number),
                             static_cast<int>(cpuid[key::kModel].number),
                             static_cast<int>(cpuid[key::kStepping].number));
    }
}

std::string InterruptedText(int done, int planned) {
    return Format("INTERRUPTED: stopped in round %d of %d; the figures come from the %d round%s done",
                  done + 1, planned, done, done == 1 ? "" : "s");
}

// A run stopped by Ctrl-C, where the file says so; older files never were.
static void ReadInterruption(const Json& doc, SavedResult* base) {
    const Json& stop = doc[key::kSettings][key::kInterrupted];
    base->interrupted = stop.type == Json::kObject;
    if (!base->interrupted) return;
    auto count = [](const Json& v) {
        return v.type == Json::kNumber && v.number >= 0 && v.number <= 1e6 ? static_cast<int>(v.number) : 0;
    };
    base->rounds_done = count(stop[key::kRoundsDone]);
    base->rounds_planned = count(stop[key::kRoundsPlanned]);
}

std::string LoadResultFile(const std::string& path, SavedResult* base) {
    std::string text;
    std::string error = ReadInputFile(path, kMaxResultFileBytes, &text);
    if (!error.empty()) return error;
    // Notepad and other Windows editors save UTF-8 with a byte-order mark in front: not
    // part of the JSON, so it is skipped (and the byte named in a message is the file's).
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    const size_t mark = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    if (mark) text.erase(0, mark);
    bool ok = false;
    size_t where = 0;
    const Json doc = JsonParse(text, &ok, &where);
    if (!ok)
        return "'" + path + "' is not JSON (unreadable at byte " + std::to_string(where + mark) + ")";
    const std::string shape = "'" + path + "' is not a bench-suite result: ";
    if (doc.type != Json::kObject) return shape + "not an object";
    const Json& machine = doc[key::kMachine];
    if (machine.type != Json::kObject || machine[key::kProcessor].type != Json::kString)
        return shape + "no " + Named(key::kMachine) + " with a " + Named(key::kProcessor);
    if (doc[key::kResults].type != Json::kArray) return shape + "no " + Named(key::kResults) + " list";
    base->file = path;
    base->processor = machine[key::kProcessor].text;
    base->os = machine[key::kOs].type == Json::kString ? machine[key::kOs].text : "";
    base->programs.clear();
    for (const Json& r : doc[key::kResults].items) {
        SavedProgram p;
        error = ReadBaseProgram(r, &p);
        if (!error.empty()) return shape + error;
        if (p.iterations > 0) base->programs.push_back(p);
    }
    ReadIdentity(doc, base);
    ReadInterruption(doc, base);
    return "";
}

std::string LoadSavedResult(const std::string& path, const std::vector<std::string>& programs,
                         SavedResult* base) {
    const std::string error = LoadResultFile(path, base);
    if (!error.empty()) return error;
    for (const SavedProgram& p : base->programs) {
        for (const std::string& name : programs) {
            if (p.program == name) return "";
        }
    }
    std::string in_base, in_run;
    for (const SavedProgram& p : base->programs) in_base += (in_base.empty() ? "" : ", ") + p.program;
    for (const std::string& name : programs) in_run += (in_run.empty() ? "" : ", ") + name;
    return "'" + path + "' shares no program with this run (base: " +
           (in_base.empty() ? "none timed" : in_base) + "; this run: " +
           (in_run.empty() ? "none" : in_run) + ")";
}
