// A run of bench-suite: every selected kernel on every selected region, drawn, timed in
// rounds, checked and compared; then its outputs.
#pragma once

// bench-suite [options]: parses the command line, runs and writes the outputs. Returns
// the exit code: 0, 1 when a picture differs from its reference or an output could not be
// written, 2 for bad options or input (then nothing is rendered or written) or a time limit
// too short for a verdict, kInterruptedStatus when Ctrl-C stopped it and the outputs hold
// the rounds done.
constexpr int kInterruptedStatus = 4;
int RunSuite(int argc, char** argv);
