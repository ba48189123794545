// bench-suite merge: two or more saved results (the --json files of runs on any machine,
// from any version of the suite) set side by side without rendering anything. This file
// builds the merged model: the results read, the programs lined up, what cannot be
// compared (emulated, portable kernels, another iteration count for a program) set apart
// with the reason, and every comparable result against the base. merge_views.cpp shows it.
#include "merge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "catalogue.h"
#include "system.h"

namespace {

// The programs in the suite's order, then any this version does not know, in file order.
// Only programs a result timed count: one it could not run has no figure to set beside.
void CollectPrograms(Merge* merge) {
    // Every program timed, once, in file order: most results time the same few.
    std::vector<std::string> timed;
    for (const MergedMachine& m : merge->machines) {
        for (const ProgramResult& p : m.result.programs) {
            if (p.available && std::find(timed.begin(), timed.end(), p.program) == timed.end())
                timed.push_back(p.program);
        }
    }
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) {
            const std::string name = ProgramName(k, g);
            if (std::find(timed.begin(), timed.end(), name) != timed.end()) merge->programs.push_back(name);
        }
    }
    for (const std::string& name : timed) {
        if (ProgramIndex(*merge, name) < 0) merge->programs.push_back(name);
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
        counts.reserve(merge->machines.size());
        for (const MergedMachine& m : merge->machines) {
            const ProgramResult* q = MergedProgramOf(m, p);
            if (m.apart.empty() && q) counts.push_back(q->iterations);
        }
        if (counts.empty()) continue;
        int64_t agreed = counts.front();
        // Where they differ (all agree as a rule), the counts sorted, each run of one count
        // at once; the first of the most common in file order where two are as common and
        // neither is the base's.
        if (!std::all_of(counts.begin(), counts.end(), [agreed](int64_t n) { return n == agreed; })) {
            std::vector<int64_t> sorted = counts;
            std::sort(sorted.begin(), sorted.end());
            size_t most = 0;
            const ProgramResult* base = MergedProgramOf(merge->machines[merge->base], p);
            for (int64_t n : counts) {
                const auto run = std::equal_range(sorted.begin(), sorted.end(), n);
                const size_t k = static_cast<size_t>(run.second - run.first);
                if (k > most || (k == most && base && n == base->iterations)) {
                    most = k;
                    agreed = n;
                }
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
// base, as --compare compares a run with a saved result: on the deciding measure. Each
// machine on its own, on any processor (ForEachIndex).
void CompareWithBase(Merge* merge, size_t i) {
    const MergedMachine& base = merge->machines[merge->base];
    MergedMachine& m = merge->machines[i];
    if (i == merge->base || !m.apart.empty()) return;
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
    m.common_shift = CommonShift(compared, SameMachine(m.result, base.result));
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

// The label people know a result by: its label, else its processor.
const std::string& LabelOf(const Result& r) { return r.label.empty() ? r.processor : r.label; }

// Everything that makes a result itself, in bytes: the machine and every program's samples
// and stated figures, each piece given to take(bytes, size) in turn. Two files with the
// same bytes hold the same result.
template <typename Take>
void FingerprintBytes(const Result& r, const Take& take) {
    for (const std::string* text : {&r.label, &r.processor, &r.cpuid, &r.os, &r.cpu.vendor, &r.cpu.brand,
                                    &r.suite_version, &r.kernels, &r.emulation_evidence}) {
        take(text->data(), text->size());
        take("", 1);  // its ending NUL
    }
    // Numbers as their bytes: the same value, the same bytes.
    const double numbers[] = {static_cast<double>(r.cpu.family), static_cast<double>(r.cpu.model),
                              static_cast<double>(r.cpu.stepping), static_cast<double>(r.emulated),
                              static_cast<double>(r.interrupted), static_cast<double>(r.rounds_done),
                              static_cast<double>(r.rounds_planned), r.tsc_hz, r.core_hz};
    take(numbers, sizeof numbers);
    for (const ProgramResult& p : r.programs) {
        take(p.program.data(), p.program.size());
        take("", 1);
        const double iterations = static_cast<double>(p.iterations);
        take(&iterations, sizeof iterations);
        take(p.available ? "+" : "-", 1);
        for (const std::vector<double>& samples : p.samples) {
            const double count = static_cast<double>(samples.size());
            take(&count, sizeof count);
            take(samples.data(), samples.size() * sizeof(double));
        }
        const double stated[] = {p.stated_wall.median, p.stated_wall.min, p.stated_wall.max,
                                 p.stated_ticks_per_iteration};
        take(stated, sizeof stated);
    }
}

// The fingerprint as one text, to compare two whole.
std::string Fingerprint(const Result& r) {
    std::string f;
    FingerprintBytes(r, [&f](const void* bytes, size_t size) { f.append(static_cast<const char*>(bytes), size); });
    return f;
}

// The comparable programs of a machine as ranked: timed, and neither set apart.
const ProgramResult* RankedProgram(const MergedMachine& m, size_t program) {
    if (!m.apart.empty() || !m.cells[program].apart.empty()) return nullptr;
    return MergedProgramOf(m, program);
}

// One program's list on `measure`: the machines with a figure (`figure`, per machine; 0:
// not on the list), ranked and grouped by processor model (`model_of`, per machine, an
// index into `models`), and the base's standing on it.
ProgramRanking RankProgram(const Merge& merge, Measure measure, const std::vector<double>& figure,
                           const std::vector<size_t>& model_of, const std::vector<std::string>& models) {
    ProgramRanking r;
    r.measure = measure;
    r.figure = figure;
    for (size_t i = 0; i < figure.size(); ++i) {
        if (figure[i] > 0) r.order.push_back(i);
    }
    // Fastest first; of equal figures, the earlier file first.
    std::sort(r.order.begin(), r.order.end(), [&figure](size_t a, size_t b) {
        return figure[a] < figure[b] || (figure[a] == figure[b] && a < b);
    });
    std::vector<size_t> group_of(models.size(), models.size());
    for (size_t i : r.order) {
        size_t& g = group_of[model_of[i]];
        if (g == models.size()) {
            g = r.groups.size();
            r.groups.push_back(ModelGroup());
            r.groups.back().model = models[model_of[i]];
        }
        r.groups[g].machines.push_back(i);  // in the list's order: fastest first
    }
    for (ModelGroup& g : r.groups) {
        std::vector<double> values;
        for (size_t i : g.machines) values.push_back(figure[i]);
        g.median = Median(values);
        g.low = values.front();
        g.high = values.back();
    }
    // By their medians; of equal medians, the group with the faster result first.
    std::sort(r.groups.begin(), r.groups.end(), [&figure](const ModelGroup& a, const ModelGroup& b) {
        return a.median < b.median || (a.median == b.median && figure[a.machines.front()] < figure[b.machines.front()]) ||
               (a.median == b.median && figure[a.machines.front()] == figure[b.machines.front()] &&
                a.machines.front() < b.machines.front());
    });
    const double base = figure[merge.base];
    if (base <= 0) return r;
    size_t ahead = 0, behind = 0;
    for (size_t i : r.order) {
        if (i == merge.base) continue;
        ahead += figure[i] < base;
        behind += figure[i] > base;
    }
    r.base_rank = ahead + 1;
    r.base_percentile = r.order.size() > 1 ? 100.0 * static_cast<double>(behind) / static_cast<double>(r.order.size() - 1) : 100;
    std::vector<size_t> others;
    for (size_t i : r.order) {
        if (i != merge.base) others.push_back(i);
    }
    auto nearer = [&figure, base](size_t a, size_t b) {
        const double da = figure[a] > base ? figure[a] - base : base - figure[a];
        const double db = figure[b] > base ? figure[b] - base : base - figure[b];
        return da < db || (da == db && a < b);
    };
    const size_t closest = std::min<size_t>(2, others.size());
    std::partial_sort(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(closest), others.end(), nearer);
    r.closest.assign(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(closest));
    return r;
}

// Every program's lists: on core cycles where a result has its runs' core cycles, the
// others on wall time in a list of their own.
void RankPrograms(Merge* merge) {
    // Each machine's model as an index into the sorted names of the models (the names
    // sorted through pointers to them: no copy of each).
    const size_t n = merge->machines.size();
    ForEachIndexOf(n, [merge](size_t i) { merge->machines[i].model = ModelOf(merge->machines[i].result); });
    std::vector<const std::string*> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = &merge->machines[i].model;
    std::sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    std::vector<std::string> models;
    for (const std::string* name : sorted) {
        if (models.empty() || models.back() != *name) models.push_back(*name);
    }
    std::vector<size_t> model_of(n);
    std::vector<char> counted(models.size(), 0);
    merge->models = 0;
    for (size_t i = 0; i < n; ++i) {
        model_of[i] = static_cast<size_t>(std::lower_bound(models.begin(), models.end(), merge->machines[i].model) -
                                          models.begin());
        if (merge->machines[i].apart.empty() && !counted[model_of[i]]) {
            counted[model_of[i]] = 1;
            ++merge->models;
        }
    }
    // Each program's two lists on their own.
    merge->by_cycles.resize(merge->programs.size());
    merge->by_time.resize(merge->programs.size());
    ForEachIndexOf(merge->programs.size(), [merge, n, &model_of, &models](size_t p) {
        std::vector<double> cycles(n, 0), time(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const ProgramResult* q = RankedProgram(merge->machines[i], p);
            if (!q) continue;
            if (!q->samples[kCoreCycles].empty()) cycles[i] = PerIteration(*q, kCoreCycles);
            else time[i] = PerIteration(*q, kWallTime);
        }
        merge->by_cycles[p] = RankProgram(*merge, kCoreCycles, cycles, model_of, models);
        merge->by_time[p] = RankProgram(*merge, kWallTime, time, model_of, models);
    });
}

// The last component of a path, after its last '/' (or '\\', as Windows writes them).
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A 64-bit hash of bytes given piece by piece: FNV-1a's step taken over eight bytes at a
// time, each followed by a shift that mixes the high bits down, and over the last few one
// at a time. The same bytes hash alike however they are split into pieces. Files whose
// fingerprints hash alike are compared whole.
struct Hashing {
    uint64_t h = 14695981039346656037ull;
    unsigned char pending[8] = {};
    size_t filled = 0;
};
void HashBytes(Hashing* hashing, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        const size_t take = std::min(size - i, sizeof hashing->pending - hashing->filled);
        std::memcpy(hashing->pending + hashing->filled, bytes + i, take);
        hashing->filled += take;
        i += take;
        if (hashing->filled == sizeof hashing->pending) {
            uint64_t word;
            std::memcpy(&word, hashing->pending, 8);
            hashing->h = (hashing->h ^ word) * 1099511628211ull;
            hashing->h ^= hashing->h >> 29;
            hashing->filled = 0;
        }
    }
}
uint64_t HashEnd(const Hashing& hashing) {
    uint64_t h = hashing.h;
    for (size_t i = 0; i < hashing.filled; ++i) h = (h ^ hashing.pending[i]) * 1099511628211ull;
    return h;
}

// The hash of Fingerprint(r), made without the text.
uint64_t FingerprintHash(const Result& r) {
    Hashing hashing;
    FingerprintBytes(r, [&hashing](const void* bytes, size_t size) { HashBytes(&hashing, bytes, size); });
    return HashEnd(hashing);
}

// Each file that holds the result of an earlier one (the same fingerprint) is dropped and
// listed with the earlier one; the others keep their order.
// `hash`: each machine's FingerprintHash.
void DropDuplicates(const std::vector<uint64_t>& hash, Merge* merge) {
    std::vector<MergedMachine>& machines = merge->machines;
    std::vector<size_t> order(machines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&hash](size_t a, size_t b) {
        return hash[a] < hash[b] || (hash[a] == hash[b] && a < b);
    });
    std::vector<size_t> same_as(machines.size(), machines.size());
    for (size_t k = 0; k < order.size(); ++k) {
        for (size_t j = k; j > 0 && hash[order[j - 1]] == hash[order[k]]; --j) {
            const size_t earlier = order[j - 1];
            if (same_as[earlier] == machines.size() &&
                Fingerprint(machines[earlier].result) == Fingerprint(machines[order[k]].result)) {
                same_as[order[k]] = earlier;
                break;
            }
        }
    }
    // The kept ones closed up in place: only those after a dropped one move.
    std::vector<size_t> kept_at(machines.size());
    size_t kept = 0;
    for (size_t i = 0; i < machines.size(); ++i) {
        if (same_as[i] < machines.size()) {
            // The earlier one is kept already, at kept_at.
            const size_t k = kept_at[same_as[i]];
            merge->duplicates.push_back({machines[k].file, machines[i].file, machines[i].result.file, k});
            continue;
        }
        kept_at[i] = kept;
        if (kept != i) machines[kept] = std::move(machines[i]);
        ++kept;
    }
    machines.resize(kept);
}

}  // namespace

bool SameMachine(const Result& a, const Result& b) {
    const bool identity = a.cpu.family >= 0 || b.cpu.family >= 0
                              ? a.cpu.vendor == b.cpu.vendor && a.cpu.family == b.cpu.family &&
                                    a.cpu.model == b.cpu.model && a.cpu.stepping == b.cpu.stepping &&
                                    a.cpu.brand == b.cpu.brand
                              : a.processor == b.processor;
    return identity && a.label == b.label;
}

std::string ModelOf(const Result& r) {
    std::string model = ProcessorModelName(r.cpu);
    if (model.empty()) model = r.processor;
    return model.empty() ? "unknown processor" : model;
}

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


std::string BuildMerge(const MergeOptions& options, Merge* merge) {
    // The files on every processor; the first one in order that cannot be read is named.
    const size_t n = options.files.size();
    merge->machines.resize(n);
    std::vector<std::string> errors(n);
    std::vector<uint64_t> hashes(n);
    // Each file's result is kept without the JSON it was read from. The files go in blocks,
    // each block's files read into the same buffers one after another.
    constexpr size_t kFilesPerBlock = 64;
    ForEachIndexOf((n + kFilesPerBlock - 1) / kFilesPerBlock, [&options, merge, &errors, &hashes, n](size_t block) {
        ResultFileBuffers buffers;
        for (size_t i = block * kFilesPerBlock; i < n && i < (block + 1) * kFilesPerBlock; ++i) {
            MergedMachine& m = merge->machines[i];
            errors[i] = LoadResultFile(options.files[i], &m.result, &buffers);
            if (!errors[i].empty()) continue;
            m.file = options.full_paths ? m.result.file : BaseName(m.result.file);
            hashes[i] = FingerprintHash(m.result);
        }
    });
    for (const std::string& error : errors) {
        if (!error.empty()) return error;
    }
    DropDuplicates(hashes, merge);
    // Two results under one label keep it, each with its file to tell them apart.
    // The labels sorted through pointers to them (no copy of each).
    std::vector<const std::string*> labels;
    labels.reserve(merge->machines.size());
    for (const MergedMachine& m : merge->machines) labels.push_back(&LabelOf(m.result));
    auto before = [](const std::string* a, const std::string* b) { return *a < *b; };
    std::sort(labels.begin(), labels.end(), before);
    ForEachIndexOf(merge->machines.size(), [merge, &labels, &before](size_t i) {
        MergedMachine& m = merge->machines[i];
        m.name = "M" + std::to_string(i + 1);
        m.label = LabelOf(m.result);
        m.apart = ResultApart(m.result);
        // A program the machine did not time shows nowhere in a merge: it is let go.
        std::vector<ProgramResult>& programs = m.result.programs;
        programs.erase(std::remove_if(programs.begin(), programs.end(),
                                      [](const ProgramResult& q) { return !q.available; }),
                       programs.end());
        programs.shrink_to_fit();
        const auto run = std::equal_range(labels.begin(), labels.end(), &LabelOf(m.result), before);
        if (run.second - run.first > 1) m.label += " (" + m.file + ")";
    });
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
    ForEachIndexOf(merge->machines.size(), [merge](size_t k) {
        MergedMachine& m = merge->machines[k];
        m.cells.assign(merge->programs.size(), MergeCell());
        for (size_t i = 0; i < m.result.programs.size(); ++i) {
            const ProgramResult& p = m.result.programs[i];
            if (p.available) m.cells[static_cast<size_t>(ProgramIndex(*merge, p.program))].index = static_cast<int>(i);
        }
    });
    // A --base that names a file merged as an earlier one's names that one.
    std::string wanted = options.base;
    for (const Duplicate& d : merge->duplicates) {
        if (wanted == d.dropped_path) wanted = merge->machines[d.machine].result.file;
    }
    std::string error = ChooseBase(wanted, merge);
    if (!error.empty()) return error;
    CheckIterationCounts(merge);
    ForEachIndexOf(merge->machines.size(), [merge](size_t i) { CompareWithBase(merge, i); });
    RankPrograms(merge);
    return "";
}
