// bench-suite: the run (run_command.cpp) through the sampler that times the kernels here,
// or, with "merge" first, the merge of saved results (merge.cpp), with the x87 at 53-bit
// precision from before the first kernel runs.
#include <string>

#include "merge_command.h"
#include "run_command.h"
#include "system.h"
#include "timed_sampler.h"
#include "x87_control.h"

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    RemoveTemporaryFileOnInterrupt();
    if (argc > 1 && std::string(argv[1]) == "merge") return RunMerge(argc - 1, argv + 1);
    return RunSuiteCommand(argc, argv, TimedSampler());
}
