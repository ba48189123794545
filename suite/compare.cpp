// The comparison with a saved result: reading and checking the base file before any
// rendering, and setting each program's ns per iteration beside the base's.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "json_reader.h"
#include "suite.h"

// Finite too: "1e999" is well-formed JSON, but read as infinity it would end up in the
// comparison, and a JSON output cannot hold it.
static bool IsPositiveNumber(const Json& v) {
    // A NaN fails every comparison here, so it is refused along with zero, negatives and
    // infinities.
    return v.type == Json::kNumber && v.number > 0 && v.number <= 1.7976931348623157e308;
}

// One entry of "results": "" when it is usable, else what is wrong with it.
static std::string ReadBaseProgram(const Json& r, BaseProgram* p) {
    // Fields are checked in order and the first fault is returned; once the program's name is
    // known, each message names it.
    if (r.type != Json::kObject) return "an entry of \"results\" is not an object";
    if (r["program"].type != Json::kString || r["program"].text.empty())
        return "an entry of \"results\" has no \"program\" name";
    p->program = r["program"].text;
    const std::string where = " of " + p->program;
    if (r["available"].type != Json::kBool) return "\"available\"" + where + " is not true or false";
    // An entry marked unavailable ends here with only its name set: its timings are neither
    // checked nor read.
    if (!r["available"].boolean) return "";
    const Json& s = r["seconds"];
    // A whole count that a 64-bit integer holds exactly.
    const double iterations = r["iterations"].number;
    // IsPositiveNumber short-circuits first, so the cast only sees a finite number no larger than
    // 2^53, within int64's range. A fraction fails the round trip: 2.5 becomes 2, and 2.0 differs
    // from 2.5.
    if (!IsPositiveNumber(r["iterations"]) || iterations > 9007199254740992.0 ||
        iterations != static_cast<double>(static_cast<int64_t>(iterations)))
        return "\"iterations\"" + where + " is not a positive whole number";
    if (s.type != Json::kObject || !IsPositiveNumber(s["median"]) || !IsPositiveNumber(s["min"]) ||
        !IsPositiveNumber(s["max"]) || s["min"].number > s["median"].number ||
        s["median"].number > s["max"].number)
        return "\"seconds\"" + where + " has no positive median, min and max in order";
    const Json& ticks = r["tsc_ticks_per_iteration"];
    // A null counter is allowed and is stored as 0 below, the value for a side without a counter.
    if (ticks.type != Json::kNull && !IsPositiveNumber(ticks))
        return "\"tsc_ticks_per_iteration\"" + where + " is neither a positive number nor null";
    p->iterations = static_cast<int64_t>(iterations);
    p->median = s["median"].number;
    p->min = s["min"].number;
    p->max = s["max"].number;
    p->ticks_per_iteration = ticks.type == Json::kNumber ? ticks.number : 0;
    return "";
}

std::string LoadBaseline(const std::string& path, const std::vector<std::string>& programs,
                         Baseline* base) {
    std::string text;
    // The file is read up to kMaxResultFileBytes, and any reading error is returned unchanged.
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
    // The list is cleared so that a reused Baseline does not keep entries from an earlier file.
    base->programs.clear();
    for (const Json& r : doc["results"].items) {
        BaseProgram p;
        error = ReadBaseProgram(r, &p);
        if (!error.empty()) return shape + error;
        // An entry is kept only with a positive count, which every available entry has after the
        // checks in ReadBaseProgram.
        if (p.iterations > 0) base->programs.push_back(p);
    }
    // One shared program name is enough: the load succeeds at the first match.
    for (const BaseProgram& p : base->programs) {
        for (const std::string& name : programs) {
            if (p.program == name) return "";
        }
    }
    // When no name is shared, both lists go into the message, e.g. "base: a, b; this run: c".
    std::string in_base, in_run;
    for (const BaseProgram& p : base->programs) in_base += (in_base.empty() ? "" : ", ") + p.program;
    for (const std::string& name : programs) in_run += (in_run.empty() ? "" : ", ") + name;
    return "'" + path + "' shares no program with this run (base: " +
           (in_base.empty() ? "none timed" : in_base) + "; this run: " +
           (in_run.empty() ? "none" : in_run) + ")";
}

// The verdict needs the two ranges apart. With a base of 10-12 ns, a run of 8-9.5 ns is faster,
// while one of 11-13 ns overlaps and is within noise.
const char* Verdict(double base_min, double base_max, double min, double max) {
    if (max < base_min) return "faster";
    if (min > base_max) return "slower";
    return "within noise";
}

Comparison CompareWithBaseline(const Report& report, const Baseline& base) {
    Comparison c;
    c.given = true;
    c.file = base.file;
    c.base_processor = base.processor;
    c.base_os = base.os;
    c.same_processor = base.processor == report.machine.processor;
    for (const CaseResult& r : report.cases) {
        if (!r.available) continue;
        const std::string program = ProgramName(r.kernel, r.region);
        const BaseProgram* b = nullptr;
        for (const BaseProgram& p : base.programs) {
            // There is no break, so the last entry of that name wins when the base repeats it.
            if (p.program == program) b = &p;
        }
        if (!b) {
            c.only_in_run.push_back(program);
            continue;
        }
        // Ranges in ns per iteration, so that each side is divided by its own count.
        const double bi = 1e9 / static_cast<double>(b->iterations);
        const double ri = 1e9 / static_cast<double>(r.iterations);
        ComparedProgram p;
        p.program = program;
        p.base_ns = b->median * bi;
        p.base_ns_min = b->min * bi;
        p.base_ns_max = b->max * bi;
        p.ns = r.ns_per_iteration;
        p.ns_min = r.seconds.min * ri;
        p.ns_max = r.seconds.max * ri;
        p.base_ticks = b->ticks_per_iteration;
        p.ticks = r.ticks_per_iteration;
        p.verdict = Verdict(p.base_ns_min, p.base_ns_max, p.ns_min, p.ns_max);
        c.programs.push_back(p);
    }
    // A base program whose run side was unavailable or absent lands in only_in_base, since only
    // compared programs count as found.
    for (const BaseProgram& b : base.programs) {
        bool found = false;
        for (const ComparedProgram& p : c.programs) found = found || p.program == b.program;
        if (!found) c.only_in_base.push_back(b.program);
    }
    return c;
}
