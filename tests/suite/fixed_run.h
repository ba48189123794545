// The suite's unit tests: a saved result as a run's data, for the formatters and the
// comparisons. A run and a read-back file hold the same Result, so nothing is converted:
// the run takes the result's known programs and an empty picture for each.
#pragma once

#include <string>

#include "catalogue.h"
#include "result_file.h"
#include "run.h"
#include "stats.h"

inline Report ReportFromResult(const Result& result) {
    Report r;
    r.machine.processor = result.processor;
    r.machine.os = result.os;
    r.result = result;
    r.result.programs.clear();
    for (const ProgramResult& p : result.programs) {
        if (p.kernel < 0 || p.region < 0) continue;
        r.result.programs.push_back(p);
        if (r.result.programs.back().available && r.result.programs.back().picture_matches < 0)
            r.result.programs.back().picture_matches = 1;
    }
    r.pictures.assign(r.result.programs.size(), Picture());
    return r;
}
