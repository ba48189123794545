// compare-results [--measure cycles|processor|wall] BASE.json RUN.json [FACTOR]: the
// suite's verdict on every program of two saved results, the base's samples first
// multiplied by FACTOR (default 1). One line per program: name, verdict, ratio of medians,
// the interval's ends, p and the measure. --measure makes the comparison use that measure
// only (the others' samples are left out), so that the measures can be set side by side
// on the same runs. For the noise benchmark (compare-noise.py), which compares many saved
// runs without running them again.
//
// compare-results --simulate RELATIVE_MAD DIFFERENCE RUNS [TRIALS]: the share of
// comparisons in which the suite's verdict finds a difference (this run DIFFERENCE faster,
// 0.01 for 1 %) between two sets of RUNS normally distributed runs whose relative MAD is
// RELATIVE_MAD, the same on both sides: what to expect from a machine whose speed does not
// drift between the two runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "comparison.h"
#include "result_file.h"
#include "stats.h"

static int Simulate(double relative_mad, double difference, int runs, int trials) {
    std::mt19937_64 generator(1);
    std::normal_distribution<double> noise(0.0, kMadToSigma * relative_mad);
    int found = 0, wrong = 0;
    for (int t = 0; t < trials; ++t) {
        std::vector<double> base, samples;
        for (int i = 0; i < runs; ++i) base.push_back(1 + noise(generator));
        for (int i = 0; i < runs; ++i) samples.push_back((1 - difference) * (1 + noise(generator)));
        SampleComparison c;
        CompareSamples(base, samples, kPracticalThreshold, &c);
        found += std::strcmp(c.verdict, "faster") == 0;
        wrong += std::strcmp(c.verdict, "slower") == 0;
    }
    std::printf("relative MAD %.3g %%, difference %.3g %%, %d runs each: found in %.1f %% of %d "
                "comparisons, the wrong way in %.1f %%\n",
                100 * relative_mad, 100 * difference, runs, 100.0 * found / trials, trials,
                100.0 * wrong / trials);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--simulate") == 0)
        return Simulate(std::atof(argv[2]), std::atof(argv[3]), std::atoi(argv[4]),
                        argc > 5 ? std::atoi(argv[5]) : 2000);
    const char* measure = "";
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0) {
        measure = argv[2];
        if (std::strcmp(measure, "cycles") != 0 && std::strcmp(measure, "processor") != 0 &&
            std::strcmp(measure, "wall") != 0) {
            std::fprintf(stderr, "compare-results: --measure cycles, processor or wall\n");
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: compare-results [--measure cycles|processor|wall] BASE.json RUN.json [FACTOR]\n"
                             "       compare-results --simulate RELATIVE_MAD DIFFERENCE RUNS [TRIALS]\n");
        return 2;
    }
    const double factor = argc == 4 ? std::atof(argv[3]) : 1.0;
    Result base, run;
    const std::vector<std::string> any = {"bench-x87a-detail", "bench-x87a-whole",
                                          "bench-x87b-detail", "bench-x87b-whole",
                                          "bench-3dnow-scalar-detail", "bench-3dnow-scalar-whole",
                                          "bench-3dnow-packed-detail", "bench-3dnow-packed-whole"};
    const char* const paths[] = {argv[1], argv[2]};
    Result* const results[] = {&base, &run};
    for (int i = 0; i < 2; ++i) {
        const std::string error = LoadSavedResult(paths[i], any, results[i]);
        if (!error.empty()) {
            std::fprintf(stderr, "compare-results: %s\n", error.c_str());
            return 2;
        }
    }
    // The later file against the earlier one scaled: the suite's own comparison of two
    // results (processor time where both have it, else wall time), as --compare and merge.
    for (ProgramResult& b : base.programs) {
        for (std::vector<double>& samples : b.samples) {
            for (double& s : samples) s *= factor;
        }
    }
    // One measure only: the samples of the measures the comparison would prefer go.
    for (Result* side : {&base, &run}) {
        for (ProgramResult& p : side->programs) {
            if (std::strcmp(measure, "processor") == 0 || std::strcmp(measure, "wall") == 0)
                p.samples[kCoreCycles].clear();
            if (std::strcmp(measure, "wall") == 0) p.samples[kProcessorTime].clear();
        }
    }
    for (const ComparedProgram& p : CompareResults(base, run).programs) {
        std::printf("%s\t%s\t%.6f\t%.6f\t%.6f\t%.3g\t%s\n", p.program.c_str(), p.test.verdict,
                    p.test.ratio, p.test.low, p.test.high, p.test.p,
                    MeasureName(p.deciding.measure));
    }
    return 0;
}
