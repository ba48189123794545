// bench-suite merge as a command.
#pragma once

#include "merge.h"

// Reads merge's command line (argv[0] is "merge"). Returns "" or a message.
std::string ParseMergeOptions(int argc, char** argv, MergeOptions* options);
// bench-suite merge FILE FILE ... [--markdown F] [--html F] [--csv F] [--base LABEL|FILE]
// [--full-paths]:
// argv[0] is "merge". Returns the exit code: 0, 1 when an output could not be written, 2
// for bad options or input (then nothing is written).
int RunMerge(int argc, char** argv);
