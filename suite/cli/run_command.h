// bench-suite's run as a command: the command line, the machine, the run through a
// sampler, the comparisons and the outputs.
#pragma once

#include "sampler.h"

// Ctrl-C stopped the run: the outputs hold the rounds done.
constexpr int kInterruptedStatus = 4;

// bench-suite [options]: parses the command line, runs through `sampler` and writes the
// outputs. Returns the exit code: 0, 1 when a picture differs from its reference or an
// output could not be written, 2 for bad options or input (then nothing is rendered or
// written) or a time limit too short for a verdict, kInterruptedStatus when Ctrl-C
// stopped it and the outputs hold the rounds done.
int RunSuiteCommand(int argc, char** argv, const Sampler& sampler);
