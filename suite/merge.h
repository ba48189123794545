// bench-suite merge: two or more saved results set side by side without rendering.
#pragma once

// bench-suite merge FILE FILE ... [--markdown F] [--html F] [--csv F] [--base LABEL|FILE]:
// argv[0] is "merge". Returns the exit code: 0, 1 when an output could not be written, 2
// for bad options or input (then nothing is written).
int RunMerge(int argc, char** argv);
