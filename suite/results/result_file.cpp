// Reading a saved result back and checking it, for --compare before any rendering and for
// merge.
#include "result_file.h"

#include <cmath>
#include <utility>

#include "catalogue.h"
#include "json_reader.h"
#include "result_format.h"
#include "system.h"

// A key as messages name it: "\"iterations\"".
static std::string Named(const char* key) { return std::string("\"") + key + "\""; }
// The program a message is about: " of bench-x87a-detail".
static std::string Of(const std::string& program) { return " of " + program; }

// Finite too: "1e999" is well-formed JSON, but read as infinity it would end up in the
// comparison, and a JSON output cannot hold it.
static bool IsPositiveNumber(JsonValue v) {
    return v.type() == Json::kNumber && v.number() > 0 && v.number() <= 1.7976931348623157e308;
}

// A list of positive numbers, or null or nothing. Returns "" or what is wrong, naming the
// list by `name` and its program (made only then: merge reads thousands of lists).
static std::string ReadSamples(JsonValue samples, const char* name, const std::string& program,
                               std::vector<double>* out) {
    if (samples.type() == Json::kNull) return "";
    if (samples.type() != Json::kArray) return Named(name) + Of(program) + " is not a list";
    out->reserve(samples.count());
    for (JsonValue v = samples.First(); v.exists(); v = v.Next(samples)) {
        if (!IsPositiveNumber(v)) return Named(name) + Of(program) + " holds a value that is not a positive number";
        out->push_back(v.number());
    }
    return "";
}

static std::string TextOr(JsonValue v, const std::string& fallback) {
    return v.type() == Json::kString ? v.text() : fallback;
}

// Whether a figure the file states agrees with the one its runs give: the file holds nine
// significant digits of each.
static bool Agrees(double stated, double derived) {
    return std::fabs(stated - derived) <= 1e-6 * std::fabs(derived);
}

// The members of a measure's object that are read: its runs' samples and what the file
// states of them.
enum RunsMember { kRunsSamples, kRunsMedian, kRunsMin, kRunsMax, kRunsMembers };

// The runs of one measure: an object with a list of samples, or null or nothing. `found`:
// its members (RunsMember). Returns "" or what is wrong.
static std::string ReadMeasure(JsonValue runs, const JsonValue* found, const char* name, const std::string& program,
                               std::vector<double>* samples) {
    if (runs.type() == Json::kNull) return "";
    if (runs.type() != Json::kObject) return Named(name) + Of(program) + " is neither an object nor null";
    return ReadSamples(found[kRunsSamples], name, program, samples);
}

// The median, min and max of one measure's runs must be those of its samples. `found`: the
// object's members (RunsMember). Returns "" or what is wrong.
static std::string CheckSummary(const JsonValue* found, const char* name, const std::string& program,
                                const std::vector<double>& samples) {
    if (samples.empty()) return "";
    // The median, min and max alone (Summarize would also find the MAD): a merge checks
    // tens of thousands of lists.
    const Summary runs = MedianAndRange(samples);
    const struct {
        const char* key;
        RunsMember member;
        double value;
    } stated[] = {{key::kMedian, kRunsMedian, runs.median}, {key::kMin, kRunsMin, runs.min},
                  {key::kMax, kRunsMax, runs.max}};
    for (const auto& f : stated) {
        const JsonValue v = found[f.member];
        if (v.type() != Json::kNumber) return Named(name) + "'s " + Named(f.key) + Of(program) + " is not a number";
        if (!Agrees(v.number(), f.value))
            return Format("%s's %s%s is %.9g where its runs' samples give %.9g", Named(name).c_str(),
                          Named(f.key).c_str(), Of(program).c_str(), v.number(), f.value);
    }
    return "";
}

// The members of an entry of "results" that are read, each found once in one walk over
// the entry (a merge reads tens of thousands of entries): these, then each measure's runs
// (kMeasureKeys, in their order).
enum EntryMember {
    kEntryProgram, kEntryAvailable, kEntryReason, kEntryIterations, kEntryTicksPerIteration, kEntryMatches,
    kEntryRuns, kEntryMembers = kEntryRuns + kMeasureCount
};
struct ResultKeys {
    JsonKeys<kEntryMembers> entry;
    JsonKeys<kRunsMembers> runs;
};
static ResultKeys ResultKeysOf() {
    const char* entry[kEntryMembers] = {key::kProgram, key::kAvailable, key::kReason, key::kIterations,
                                        key::kTscTicksPerIteration, key::kPictureMatchesReference};
    for (int m = 0; m < kMeasureCount; ++m) entry[kEntryRuns + m] = kMeasureKeys[m];
    const char* const runs[kRunsMembers] = {key::kSamples, key::kMedian, key::kMin, key::kMax};
    return {JsonKeysOf(entry), JsonKeysOf(runs)};
}

// One entry of "results": "" when it is usable, else what is wrong with it.
static std::string ReadProgram(JsonValue r, const ResultKeys& keys, ProgramResult* p) {
    if (r.type() != Json::kObject) return "an entry of " + Named(key::kResults) + " is not an object";
    JsonValue member[kEntryMembers];
    JsonFind(r, keys.entry, member);
    const JsonValue program = member[kEntryProgram];
    if (program.type() == Json::kString) p->program = program.text();
    if (p->program.empty())
        return "an entry of " + Named(key::kResults) + " has no " + Named(key::kProgram) + " name";
    ProgramParts(p->program, &p->kernel, &p->region);
    const std::string& name = p->program;
    const JsonValue available = member[kEntryAvailable];
    if (available.type() != Json::kBool) return Named(key::kAvailable) + Of(name) + " is not true or false";
    p->available = available.boolean();
    if (!p->available) {
        p->reason = TextOr(member[kEntryReason], "");
        return "";
    }
    // Every timed run of each measure, and what the file states of them; older files have
    // none, or only some.
    JsonValue runs[kMeasureCount], found[kMeasureCount][kRunsMembers];
    for (int m = 0; m < kMeasureCount; ++m) {
        runs[m] = member[kEntryRuns + m];
        JsonFind(runs[m], keys.runs, found[m]);
    }
    const JsonValue s = runs[kWallTime], iterations = member[kEntryIterations];
    const JsonValue median = found[kWallTime][kRunsMedian], min = found[kWallTime][kRunsMin],
                    max = found[kWallTime][kRunsMax];
    // Counts beyond 2^53 are not whole in a double and do not fit the 64-bit count.
    if (!IsPositiveNumber(iterations) || iterations.number() > 9007199254740992.0)
        return Named(key::kIterations) + Of(name) + " is not a positive number below 2^53";
    if (s.type() != Json::kObject || !IsPositiveNumber(median) || !IsPositiveNumber(min) || !IsPositiveNumber(max) ||
        min.number() > median.number() || median.number() > max.number())
        return Named(key::kSeconds) + Of(name) + " has no positive median, min and max in order";
    p->iterations = static_cast<int64_t>(iterations.number());
    for (int m = 0; m < kMeasureCount; ++m) {
        const std::string error = ReadMeasure(runs[m], found[m], kMeasureKeys[m], name, &p->samples[m]);
        if (!error.empty()) return error;
        // Each measure was taken of the same runs: a list of another length is not them.
        if (m != kWallTime && !p->samples[m].empty() && p->samples[m].size() != p->samples[kWallTime].size())
            return Named(kMeasureKeys[m]) + Of(name) + " holds another number of runs than " + Named(key::kSeconds);
    }
    for (int m = 0; m < kMeasureCount; ++m) {
        const std::string error = CheckSummary(found[m], kMeasureKeys[m], name, p->samples[m]);
        if (!error.empty()) return error;
    }
    if (p->samples[kWallTime].empty()) {
        // A file of an early version: what it states of its runs stands in for them.
        p->stated_wall.median = median.number();
        p->stated_wall.min = min.number();
        p->stated_wall.max = max.number();
    }
    const JsonValue ticks = member[kEntryTicksPerIteration];
    if (ticks.type() != Json::kNull && !IsPositiveNumber(ticks))
        return Named(key::kTscTicksPerIteration) + Of(name) + " is neither a positive number nor null";
    if (p->samples[kCounterTicks].empty() && ticks.type() == Json::kNumber) p->stated_ticks_per_iteration = ticks.number();
    // Every figure the file states beside its runs must be the one they give.
    for (size_t f = 0; f < kFigureCount; ++f) {
        const Figure& figure = kFigures[f];
        if (!figure.json_key) continue;
        const JsonValue v = r[figure.json_key];
        if (v.type() == Json::kNull) continue;
        if (!IsPositiveNumber(v)) return Named(figure.json_key) + Of(name) + " is neither a positive number nor null";
        const double derived = figure.value(*p);
        if (derived > 0 && !Agrees(v.number(), derived))
            return Format("%s%s is %.9g where its runs' samples give %.9g", Named(figure.json_key).c_str(),
                          Of(name).c_str(), v.number(), derived);
    }
    const JsonValue matches = member[kEntryMatches];
    if (matches.type() != Json::kNull && matches.type() != Json::kBool)
        return Named(key::kPictureMatchesReference) + Of(name) + " is neither true, false nor null";
    p->picture_matches = matches.type() == Json::kBool ? (matches.boolean() ? 1 : 0) : -1;
    return "";
}

// A text member: "" where it is null or missing. Returns "" or what is wrong.
static std::string ReadText(JsonValue parent, const char* name, std::string* out) {
    JsonValue v = parent[name];
    if (v.type() == Json::kString) *out = v.text();
    return v.type() == Json::kString || v.type() == Json::kNull ? "" : Named(name) + " is neither text nor null";
}

// A positive number: 0 where it is null or missing. Returns "" or what is wrong.
static std::string ReadRate(JsonValue parent, const char* name, double* out) {
    JsonValue v = parent[name];
    if (IsPositiveNumber(v)) *out = v.number();
    return IsPositiveNumber(v) || v.type() == Json::kNull ? "" : Named(name) + " is neither a positive number nor null";
}

// The build and the processor's identity, where the file records them. Returns "" or what
// is wrong.
static std::string ReadIdentity(JsonValue doc, Result* base) {
    JsonValue machine = doc[key::kMachine];
    JsonValue suite = doc[key::kSuite];
    std::string build;
    std::string error = ReadText(machine, key::kLabel, &base->label);
    if (error.empty()) error = ReadText(machine, key::kOs, &base->os);
    if (error.empty()) error = ReadText(doc, key::kSuiteVersion, &base->suite_version);
    if (error.empty() && suite.type() == Json::kObject) error = ReadText(suite, key::kKernels, &base->kernels);
    if (error.empty()) error = ReadText(machine, key::kBuild, &build);
    if (error.empty()) error = ReadText(machine, key::kEmulationEvidence, &base->emulation_evidence);
    if (error.empty()) error = ReadRate(machine, key::kTscHz, &base->tsc_hz);
    JsonValue clock = machine[key::kCoreClock];
    if (error.empty() && clock.type() != Json::kObject && clock.type() != Json::kNull)
        error = Named(key::kCoreClock) + " is neither an object nor null";
    if (error.empty() && clock.type() == Json::kObject) error = ReadRate(clock, key::kHz, &base->core_hz);
    if (!error.empty()) return error;
    if (base->kernels.empty()) base->kernels = build;
    JsonValue emulated = suite[key::kEmulated].type() == Json::kBool ? suite[key::kEmulated] : machine[key::kEmulated];
    base->emulated = emulated.type() == Json::kBool && emulated.boolean();
    JsonValue cpuid = machine[key::kCpuid];
    // Family, model and stepping as CPUID gives them: small whole numbers (anything else,
    // 1e300 say, must not reach the conversion to int).
    auto is_field = [](JsonValue v) {
        return v.type() == Json::kNumber && v.number() >= 0 && v.number() <= 65535 &&
               v.number() == static_cast<double>(static_cast<int>(v.number()));
    };
    if (cpuid.type() == Json::kObject && is_field(cpuid[key::kFamily]) && is_field(cpuid[key::kModel]) &&
        is_field(cpuid[key::kStepping])) {
        base->cpu.vendor = TextOr(cpuid[key::kVendor], "");
        base->cpu.family = static_cast<int>(cpuid[key::kFamily].number());
        base->cpu.model = static_cast<int>(cpuid[key::kModel].number());
        base->cpu.stepping = static_cast<int>(cpuid[key::kStepping].number());
        base->cpu.brand = TextOr(cpuid[key::kBrand], "");
        // Added later: absent from earlier files, and ignored where not a small whole number.
        if (is_field(cpuid[key::kL2Kb])) base->cpu.l2_kb = static_cast<int>(cpuid[key::kL2Kb].number());
        if (is_field(cpuid[key::kBrandIndex]) && cpuid[key::kBrandIndex].number() <= 255)
            base->cpu.brand_index = static_cast<int>(cpuid[key::kBrandIndex].number());
        base->cpuid = Format("%s family %d model %d stepping %d",
                             base->cpu.vendor.empty() ? "unknown vendor" : base->cpu.vendor.c_str(),
                             base->cpu.family, base->cpu.model, base->cpu.stepping);
    }
    return "";
}

std::string InterruptedText(int done, int planned) {
    return Format("INTERRUPTED: stopped in round %d of %d; the figures come from the %d round%s done",
                  done + 1, planned, done, done == 1 ? "" : "s");
}

// A run stopped by Ctrl-C, where the file says so; older files never were.
static void ReadInterruption(JsonValue doc, Result* base) {
    JsonValue stop = doc[key::kSettings][key::kInterrupted];
    base->interrupted = stop.type() == Json::kObject;
    if (!base->interrupted) return;
    auto count = [](JsonValue v) {
        return v.type() == Json::kNumber && v.number() >= 0 && v.number() <= 1e6 ? static_cast<int>(v.number()) : 0;
    };
    base->rounds_done = count(stop[key::kRoundsDone]);
    base->rounds_planned = count(stop[key::kRoundsPlanned]);
}

std::string LoadResultFile(const std::string& path, Result* base, ResultFileBuffers* buffers) {
    ResultFileBuffers own;
    std::string& text = buffers ? buffers->text : own.text;
    JsonTape& tape = buffers ? buffers->tape : own.tape;
    std::string error = ReadInputFile(path, kMaxResultFileBytes, &text);
    if (!error.empty()) return error;
    // Notepad and other Windows editors save UTF-8 with a byte-order mark in front: not
    // part of the JSON, so it is skipped (and the byte named in a message is the file's).
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    const size_t mark = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    if (mark) text.erase(0, mark);
    size_t where = 0;
    const bool ok = JsonParseTape(text, &tape, &where);
    const JsonValue doc{&tape, 0};
    if (!ok)
        return "'" + path + "' is not JSON (unreadable at byte " + std::to_string(where + mark) + ")";
    const std::string shape = "'" + path + "' is not a bench-suite result: ";
    if (doc.type() != Json::kObject) return shape + "not an object";
    JsonValue machine = doc[key::kMachine];
    if (machine.type() != Json::kObject || machine[key::kProcessor].type() != Json::kString)
        return shape + "no " + Named(key::kMachine) + " with a " + Named(key::kProcessor);
    if (doc[key::kResults].type() != Json::kArray) return shape + "no " + Named(key::kResults) + " list";
    base->file = path;
    base->processor = machine[key::kProcessor].text();
    base->programs.clear();
    const JsonValue results = doc[key::kResults];
    base->programs.reserve(results.count());
    const ResultKeys keys = ResultKeysOf();
    for (JsonValue r = results.First(); r.exists(); r = r.Next(results)) {
        ProgramResult p;
        error = ReadProgram(r, keys, &p);
        if (!error.empty()) return shape + error;
        base->programs.push_back(std::move(p));
    }
    error = ReadIdentity(doc, base);
    if (!error.empty()) return shape + error;
    ReadInterruption(doc, base);
    return "";
}

std::string LoadSavedResult(const std::string& path, const std::vector<std::string>& programs,
                            Result* base) {
    const std::string error = LoadResultFile(path, base);
    if (!error.empty()) return error;
    for (const ProgramResult& p : base->programs) {
        for (const std::string& name : programs) {
            if (p.available && p.program == name) return "";
        }
    }
    std::string in_base, in_run;
    for (const ProgramResult& p : base->programs) {
        if (p.available) in_base += (in_base.empty() ? "" : ", ") + p.program;
    }
    for (const std::string& name : programs) in_run += (in_run.empty() ? "" : ", ") + name;
    return "'" + path + "' shares no program with this run (base: " +
           (in_base.empty() ? "none timed" : in_base) + "; this run: " +
           (in_run.empty() ? "none" : in_run) + ")";
}
