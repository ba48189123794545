// The suite's unit tests: a saved result turned back into a run's data, as the runner
// would have left it, for the formatters and the comparisons.
#pragma once

#include <string>

#include "catalogue.h"
#include "result_file.h"
#include "run.h"
#include "stats.h"

// The available programs of `result` as the cases of a run, with their samples and the
// figures the runner derives from them.
inline Report ReportFromResult(const SavedResult& result) {
    Report r;
    r.machine.processor = result.processor;
    r.machine.os = result.os;
    for (const SavedProgram& p : result.programs) {
        for (int k = 0; k < kKernelCount; ++k) {
            for (int g = 0; g < kRegionCount; ++g) {
                if (ProgramName(k, g) != p.program) continue;
                ProgramResult c;
                c.kernel = k;
                c.region = g;
                c.available = true;
                c.iterations = p.iterations;
                c.samples = p.samples;
                c.processor_samples = p.processor_samples;
                c.seconds = Summarize(c.samples);
                c.processor_seconds = Summarize(c.processor_samples);
                c.ns_per_iteration = 1e9 * c.seconds.median / static_cast<double>(c.iterations);
                c.ticks_per_iteration = p.ticks_per_iteration;
                c.cycle_samples = p.cycle_samples;
                c.cycles = Summarize(c.cycle_samples);
                c.cycles_per_iteration = p.cycles_per_iteration;
                c.matches_reference = true;
                r.programs.push_back(c);
            }
        }
    }
    return r;
}
