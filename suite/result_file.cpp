// Reading a saved result back and checking it, for --compare before any rendering and for
// merge.
#include "result_file.h"

#include "json_reader.h"
#include "system.h"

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
static std::string ReadBaseProgram(const Json& r, BaseProgram* p) {
    if (r.type != Json::kObject) return "an entry of \"results\" is not an object";
    if (r["program"].type != Json::kString || r["program"].text.empty())
        return "an entry of \"results\" has no \"program\" name";
    p->program = r["program"].text;
    const std::string where = " of " + p->program;
    if (r["available"].type != Json::kBool) return "\"available\"" + where + " is not true or false";
    if (!r["available"].boolean) return "";
    const Json& s = r["seconds"];
    // Counts beyond 2^53 are not whole in a double and do not fit the 64-bit count.
    if (!IsPositiveNumber(r["iterations"]) || r["iterations"].number > 9007199254740992.0)
        return "\"iterations\"" + where + " is not a positive number below 2^53";
    if (s.type != Json::kObject || !IsPositiveNumber(s["median"]) || !IsPositiveNumber(s["min"]) ||
        !IsPositiveNumber(s["max"]) || s["min"].number > s["median"].number ||
        s["median"].number > s["max"].number)
        return "\"seconds\"" + where + " has no positive median, min and max in order";
    const Json& ticks = r["tsc_ticks_per_iteration"];
    if (ticks.type != Json::kNull && !IsPositiveNumber(ticks))
        return "\"tsc_ticks_per_iteration\"" + where + " is neither a positive number nor null";
    p->iterations = static_cast<int64_t>(r["iterations"].number);
    p->median = s["median"].number;
    p->min = s["min"].number;
    p->max = s["max"].number;
    p->ticks_per_iteration = ticks.type == Json::kNumber ? ticks.number : 0;
    // Every timed run's seconds and processor seconds; older files have none.
    std::string error = ReadSamples(s["samples"], "\"samples\"" + where, &p->samples);
    if (error.empty() && r["processor_seconds"].type == Json::kObject)
        error = ReadSamples(r["processor_seconds"]["samples"], "\"processor_seconds\"" + where,
                            &p->processor_samples);
    const Json& matches = r["picture_matches_reference"];
    p->picture_matches = matches.type == Json::kBool ? (matches.boolean ? 1 : 0) : -1;
    return error;
}

static std::string TextOr(const Json& v, const std::string& fallback) {
    return v.type == Json::kString ? v.text : fallback;
}

// The build and the processor's identity, where the file records them.
static void ReadIdentity(const Json& doc, Baseline* base) {
    const Json& machine = doc["machine"];
    const Json& suite = doc["suite"];
    base->label = TextOr(machine["label"], "");
    base->suite_version = TextOr(doc["suite_version"], "");
    base->kernels = TextOr(suite["kernels"], TextOr(machine["build"], ""));
    const Json& emulated = suite["emulated"].type == Json::kBool ? suite["emulated"] : machine["emulated"];
    base->emulated = emulated.type == Json::kBool && emulated.boolean;
    base->emulation_evidence = TextOr(machine["emulation_evidence"], "");
    base->tsc_hz = IsPositiveNumber(machine["tsc_hz"]) ? machine["tsc_hz"].number : 0;
    const Json& cpuid = machine["cpuid"];
    // Family, model and stepping as CPUID gives them: small whole numbers (anything else,
    // 1e300 say, must not reach the conversion to int).
    auto is_field = [](const Json& v) {
        return v.type == Json::kNumber && v.number >= 0 && v.number <= 65535 &&
               v.number == static_cast<double>(static_cast<int>(v.number));
    };
    if (cpuid.type == Json::kObject && is_field(cpuid["family"]) && is_field(cpuid["model"]) &&
        is_field(cpuid["stepping"])) {
        base->cpuid = Format("%s family %d model %d stepping %d",
                             TextOr(cpuid["vendor"], "unknown vendor").c_str(),
                             static_cast<int>(cpuid["family"].number),
                             static_cast<int>(cpuid["model"].number),
                             static_cast<int>(cpuid["stepping"].number));
    }
}

std::string LoadResultFile(const std::string& path, Baseline* base) {
    std::string text;
    std::string error = ReadInputFile(path, kMaxResultFileBytes, &text);
    if (!error.empty()) return error;
    bool ok = false;
    size_t where = 0;
    const Json doc = JsonParse(text, &ok, &where);
    if (!ok) return "'" + path + "' is not JSON (unreadable at byte " + std::to_string(where) + ")";
    const std::string shape = "'" + path + "' is not a bench-suite result: ";
    if (doc.type != Json::kObject) return shape + "not an object";
    const Json& machine = doc["machine"];
    if (machine.type != Json::kObject || machine["processor"].type != Json::kString)
        return shape + "no \"machine\" with a \"processor\"";
    if (doc["results"].type != Json::kArray) return shape + "no \"results\" list";
    base->file = path;
    base->processor = machine["processor"].text;
    base->os = machine["os"].type == Json::kString ? machine["os"].text : "";
    base->programs.clear();
    for (const Json& r : doc["results"].items) {
        BaseProgram p;
        error = ReadBaseProgram(r, &p);
        if (!error.empty()) return shape + error;
        if (p.iterations > 0) base->programs.push_back(p);
    }
    ReadIdentity(doc, base);
    return "";
}

std::string LoadBaseline(const std::string& path, const std::vector<std::string>& programs,
                         Baseline* base) {
    const std::string error = LoadResultFile(path, base);
    if (!error.empty()) return error;
    for (const BaseProgram& p : base->programs) {
        for (const std::string& name : programs) {
            if (p.program == name) return "";
        }
    }
    std::string in_base, in_run;
    for (const BaseProgram& p : base->programs) in_base += (in_base.empty() ? "" : ", ") + p.program;
    for (const std::string& name : programs) in_run += (in_run.empty() ? "" : ", ") + name;
    return "'" + path + "' shares no program with this run (base: " +
           (in_base.empty() ? "none timed" : in_base) + "; this run: " +
           (in_run.empty() ? "none" : in_run) + ")";
}
