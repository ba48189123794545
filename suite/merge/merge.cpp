// bench-suite merge: two or more saved results (the --json files of runs on any machine,
// from any version of the suite) set side by side without rendering anything. This file
// builds the merged model: the results read, the programs lined up, what cannot be
// compared (emulated, portable kernels, another iteration count for a program) set apart
// with the reason, and every comparable result against the base. merge_views.cpp shows it.
#include <algorithm>

#include "merge.h"

#include "catalogue.h"
#include "document.h"
#include "merge_views.h"
#include "outputs.h"
#include "system.h"

namespace {

// The programs in the suite's order, then any this version does not know, in file order.
void CollectPrograms(Merge* merge) {
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            const std::string name = ProgramName(k, g);
            for (const MergedMachine& m : merge->machines) {
                bool found = false;
                for (const SavedProgram& p : m.result.programs) found = found || p.program == name;
                if (found && ProgramIndex(*merge, name) < 0) merge->programs.push_back(name);
            }
        }
    }
    for (const MergedMachine& m : merge->machines) {
        for (const SavedProgram& p : m.result.programs) {
            if (ProgramIndex(*merge, p.program) < 0) merge->programs.push_back(p.program);
        }
    }
}

Cell MakeCell(const SavedProgram& p) {
    Cell c;
    c.present = true;
    c.iterations = p.iterations;
    c.seconds = p.median;
    const double per = 1e9 / static_cast<double>(p.iterations);
    c.ns = p.median * per;
    c.ns_min = p.min * per;
    c.ns_max = p.max * per;
    c.ticks = p.ticks_per_iteration;
    // Only the median of the ticks is saved; their range is the seconds' range at the
    // counter's rate, which holds while the rate stays constant over the run.
    c.ticks_min = c.ticks * p.min / p.median;
    c.ticks_max = c.ticks * p.max / p.median;
    // Core cycles per iteration: the median as saved, the range from the runs' own cycles.
    c.cycles = p.cycles_per_iteration;
    c.cycles_min = c.cycles_max = c.cycles;
    for (double s : p.cycle_samples) {
        const double v = s / static_cast<double>(p.iterations);
        c.cycles_min = std::min(c.cycles_min, v);
        c.cycles_max = std::max(c.cycles_max, v);
    }
    c.picture_matches = p.picture_matches;
    c.saved = p;
    return c;
}

// Why a whole result cannot be compared with real hardware running the assembly kernels.
std::string ResultApart(const SavedResult& r) {
    if (r.emulated)
        return "emulated processor" +
               (r.emulation_evidence.empty() ? std::string() : " (" + r.emulation_evidence + ")");
    if (r.kernels == "portable") return "portable C++ kernels, not the assembly ones";
    if (r.programs.empty()) return "no program timed";
    return "";
}

// Per program, the iteration count most comparable results agree on (on a tie, the
// base's); a result with another count drew another picture and is set apart there.
void CheckIterationCounts(Merge* merge) {
    for (size_t p = 0; p < merge->programs.size(); ++p) {
        std::vector<int64_t> counts;
        for (const MergedMachine& m : merge->machines) {
            if (m.apart.empty() && m.cells[p].present) counts.push_back(m.cells[p].iterations);
        }
        if (counts.empty()) continue;
        int64_t agreed = counts.front();
        size_t most = 0;
        const Cell& base = merge->machines[merge->base].cells[p];
        for (int64_t n : counts) {
            const size_t k = static_cast<size_t>(std::count(counts.begin(), counts.end(), n));
            if (k > most || (k == most && base.present && n == base.iterations)) {
                most = k;
                agreed = n;
            }
        }
        for (MergedMachine& m : merge->machines) {
            Cell& c = m.cells[p];
            if (c.present && c.iterations != agreed)
                c.apart = std::to_string(c.iterations) + " iterations where the others have " +
                          std::to_string(agreed) + ": another picture";
        }
    }
}

void CompareWithBase(Merge* merge) {
    const MergedMachine& base = merge->machines[merge->base];
    for (size_t i = 0; i < merge->machines.size(); ++i) {
        MergedMachine& m = merge->machines[i];
        if (i == merge->base || !m.apart.empty()) continue;
        std::vector<ComparedProgram> compared;
        for (size_t p = 0; p < merge->programs.size(); ++p) {
            const Cell& b = base.cells[p];
            Cell& c = m.cells[p];
            if (!b.present || !c.present || !b.apart.empty() || !c.apart.empty()) continue;
            c.ns_ratio = c.ns / b.ns;
            if (b.ticks > 0 && c.ticks > 0) c.ticks_ratio = c.ticks / b.ticks;
            if (b.cycles > 0 && c.cycles > 0) c.cycles_ratio = c.cycles / b.cycles;
            // The verdict as --compare reaches it on the same two files.
            c.compared = CompareProgram(b.saved, c.saved, "the base");
            c.verdict = c.compared.verdict;
            compared.push_back(c.compared);
        }
        m.common_shift = CommonShift(compared, m.result.processor == base.result.processor);
    }
}

// Finds the base: the first comparable result, or the one --base names by file or label.
std::string ChooseBase(const std::string& wanted, Merge* merge) {
    std::vector<size_t> named;
    // A file name as the command line gave it; a label as the files hold it, in UTF-8.
    const std::string label = CommandLineText(wanted);
    for (size_t i = 0; i < merge->machines.size(); ++i) {
        const SavedResult& r = merge->machines[i].result;
        if (wanted.empty() ? merge->machines[i].apart.empty()
                           : wanted == r.file || label == (r.label.empty() ? r.processor : r.label))
            named.push_back(i);
    }
    if (wanted.empty()) {
        if (named.empty()) return "no result can be the base";
        merge->base = named.front();
        return "";
    }
    if (named.empty()) return "--base: no result has the file name or label '" + wanted + "'";
    if (named.size() > 1) {
        std::string files;
        for (size_t i : named) files += (files.empty() ? "" : ", ") + merge->machines[i].result.file;
        return "--base: the label '" + wanted + "' names " + std::to_string(named.size()) +
               " results (" + files + "); give the file instead";
    }
    const MergedMachine& m = merge->machines[named.front()];
    if (!m.apart.empty())
        return "--base: '" + m.result.file + "' cannot be the base: " + m.apart;
    merge->base = named.front();
    return "";
}


}  // namespace

int ProgramIndex(const Merge& merge, const std::string& program) {
    for (size_t i = 0; i < merge.programs.size(); ++i) {
        if (merge.programs[i] == program) return static_cast<int>(i);
    }
    return -1;
}


// The last component of a path, after its last '/' (or '\\', as Windows writes them).
static std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BuildMerge(const MergeOptions& options, Merge* merge) {
    for (size_t i = 0; i < options.files.size(); ++i) {
        MergedMachine m;
        const std::string error = LoadResultFile(options.files[i], &m.result);
        if (!error.empty()) return error;
        m.name = "M" + std::to_string(i + 1);
        m.file = options.full_paths ? m.result.file : BaseName(m.result.file);
        m.label = m.result.label.empty() ? m.result.processor : m.result.label;
        m.apart = ResultApart(m.result);
        merge->machines.push_back(m);
    }
    // Two results under one label keep it, each with its file to tell them apart.
    for (MergedMachine& m : merge->machines) {
        int same = 0;
        for (const MergedMachine& o : merge->machines) {
            same += (o.result.label.empty() ? o.result.processor : o.result.label) ==
                    (m.result.label.empty() ? m.result.processor : m.result.label);
        }
        if (same > 1) m.label += " (" + m.file + ")";
    }
    std::string reasons;
    int comparable = 0;
    for (const MergedMachine& m : merge->machines) {
        if (m.apart.empty()) ++comparable;
        else reasons += "; '" + m.result.file + "': " + m.apart;
    }
    if (comparable < 2)
        return Format("%d comparable result%s, two are needed", comparable, comparable == 1 ? "" : "s") +
               reasons;
    CollectPrograms(merge);
    for (MergedMachine& m : merge->machines) {
        m.cells.assign(merge->programs.size(), Cell());
        for (const SavedProgram& p : m.result.programs) {
            m.cells[static_cast<size_t>(ProgramIndex(*merge, p.program))] = MakeCell(p);
        }
    }
    std::string error = ChooseBase(options.base, merge);
    if (!error.empty()) return error;
    CheckIterationCounts(merge);
    CompareWithBase(merge);
    return "";
}
