// bench-suite: the run (runner.cpp) or, with "merge" first, the merge of saved results
// (merge.cpp), with the x87 at 53-bit precision from before the first kernel runs.
#include <string>

#include "merge.h"
#include "runner.h"
#include "system.h"
#include "x87_control.h"

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    RemoveTemporaryFileOnInterrupt();
    if (argc > 1 && std::string(argv[1]) == "merge") return RunMerge(argc - 1, argv + 1);
    return RunSuite(argc, argv);
}
