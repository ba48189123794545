// bench-suite merge: two or more saved results (the --json files of runs on any machine,
// from any version of the suite) set side by side without rendering anything. This file
// builds the merged model: the results read, the programs lined up, what cannot be
// compared (emulated, portable kernels, another iteration count for a program) set apart
// with the reason, and every comparable result against the base. merge_views.cpp shows it.
#include "merge.h"

#include <algorithm>

#include "catalogue.h"
#include "system.h"

namespace {

// The programs in the suite's order, then any this version does not know, in file order.
// Only programs a result timed count: one it could not run has no figure to set beside.
void CollectPrograms(Merge* merge) {
    auto timed = [](const MergedMachine& m, const std::string& name) {
        for (const ProgramResult& p : m.result.programs) {
            if (p.available && p.program == name) return true;
        }
        return false;
    };
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            const std::string name = ProgramName(k, g);
            for (const MergedMachine& m : merge->machines) {
                if (timed(m, name) && ProgramIndex(*merge, name) < 0) merge->programs.push_back(name);
            }
        }
    }
    for (const MergedMachine& m : merge->machines) {
        for (const ProgramResult& p : m.result.programs) {
            if (p.available && ProgramIndex(*merge, p.program) < 0) merge->programs.push_back(p.program);
        }
    }
}

// Why a whole result cannot be compared with real hardware running the assembly kernels.
std::string ResultApart(const Result& r) {
    if (r.emulated)
        return "emulated processor" +
               (r.emulation_evidence.empty() ? std::string() : " (" + r.emulation_evidence + ")");
    if (r.kernels == "portable") return "portable C++ kernels, not the assembly ones";
    bool timed = false;
    for (const ProgramResult& p : r.programs) timed = timed || p.available;
    if (!timed) return "no program timed";
    return "";
}

// Per program, the iteration count most comparable results agree on (on a tie, the
// base's); a result with another count drew another picture and is set apart there.
void CheckIterationCounts(Merge* merge) {
    for (size_t p = 0; p < merge->programs.size(); ++p) {
        std::vector<int64_t> counts;
        for (const MergedMachine& m : merge->machines) {
            const ProgramResult* q = MergedProgramOf(m, p);
            if (m.apart.empty() && q) counts.push_back(q->iterations);
        }
        if (counts.empty()) continue;
        int64_t agreed = counts.front();
        size_t most = 0;
        const ProgramResult* base = MergedProgramOf(merge->machines[merge->base], p);
        for (int64_t n : counts) {
            const size_t k = static_cast<size_t>(std::count(counts.begin(), counts.end(), n));
            if (k > most || (k == most && base && n == base->iterations)) {
                most = k;
                agreed = n;
            }
        }
        for (MergedMachine& m : merge->machines) {
            const ProgramResult* q = MergedProgramOf(m, p);
            if (q && q->iterations != agreed)
                m.cells[p].apart = std::to_string(q->iterations) + " iterations where the others have " +
                                   std::to_string(agreed) + ": another picture";
        }
    }
}

// Every comparable program of every comparable machine against the same program of the
// base, as --compare compares a run with a saved result: on the deciding measure.
void CompareWithBase(Merge* merge) {
    const MergedMachine& base = merge->machines[merge->base];
    for (size_t i = 0; i < merge->machines.size(); ++i) {
        MergedMachine& m = merge->machines[i];
        if (i == merge->base || !m.apart.empty()) continue;
        std::vector<ComparedProgram> compared;
        for (size_t p = 0; p < merge->programs.size(); ++p) {
            const ProgramResult* b = MergedProgramOf(base, p);
            const ProgramResult* q = MergedProgramOf(m, p);
            MergeCell& c = m.cells[p];
            if (!b || !q || !base.cells[p].apart.empty() || !c.apart.empty()) continue;
            c.compared = true;
            c.comparison = CompareProgram(*b, *q, "the base");
            c.comparison.base_index = static_cast<size_t>(base.cells[p].index);
            c.comparison.run_index = static_cast<size_t>(c.index);
            compared.push_back(c.comparison);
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
        const Result& r = merge->machines[i].result;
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

const ProgramResult* MergedProgramOf(const MergedMachine& m, size_t program) {
    const int index = m.cells[program].index;
    return index < 0 ? nullptr : &m.result.programs[static_cast<size_t>(index)];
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
        m.cells.assign(merge->programs.size(), MergeCell());
        for (size_t i = 0; i < m.result.programs.size(); ++i) {
            const ProgramResult& p = m.result.programs[i];
            if (p.available) m.cells[static_cast<size_t>(ProgramIndex(*merge, p.program))].index = static_cast<int>(i);
        }
    }
    std::string error = ChooseBase(options.base, merge);
    if (!error.empty()) return error;
    CheckIterationCounts(merge);
    CompareWithBase(merge);
    return "";
}
