// compare-results BASE.json RUN.json [FACTOR]: the suite's verdict on every program of two
// saved results, the base's samples first multiplied by FACTOR (default 1). One line per
// program: name, verdict, ratio of medians, the interval's ends and p. For the noise
// benchmark (compare-noise.py), which compares many saved runs without running them again.
#include <cstdio>
#include <cstdlib>

#include "suite.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: compare-results BASE.json RUN.json [FACTOR]\n");
        return 2;
    }
    const double factor = argc == 4 ? std::atof(argv[3]) : 1.0;
    Baseline base, run;
    const std::vector<std::string> any = {"bench-x87a-detail", "bench-x87a-whole",
                                          "bench-x87b-detail", "bench-x87b-whole",
                                          "bench-3dnow-scalar-detail", "bench-3dnow-scalar-whole",
                                          "bench-3dnow-packed-detail", "bench-3dnow-packed-whole"};
    for (const auto& load : {std::make_pair(argv[1], &base), std::make_pair(argv[2], &run)}) {
        const std::string error = LoadBaseline(load.first, any, load.second);
        if (!error.empty()) {
            std::fprintf(stderr, "compare-results: %s\n", error.c_str());
            return 2;
        }
    }
    for (const BaseProgram& r : run.programs) {
        for (const BaseProgram& b : base.programs) {
            if (b.program != r.program) continue;
            std::vector<double> scaled;
            for (double s : b.samples) scaled.push_back(s * factor);
            SampleComparison c;
            CompareSamples(scaled, r.samples, &c);
            std::printf("%s\t%s\t%.6f\t%.6f\t%.6f\t%.3g\n", r.program.c_str(), c.verdict, c.ratio,
                        c.low, c.high, c.p);
        }
    }
    return 0;
}
