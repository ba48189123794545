// The seam between a run and the machine: the sampler draws and times, the run loop
// (runner.h) decides what to draw and when, and what the samples mean. The real sampler
// (timed_sampler.cpp) is compiled with the kernels, outside the suite's library; the tests
// give the run loop a fake one that returns scripted figures from a script of its own.
#pragma once

#include <cstdint>
#include <string>

#include "machine.h"
#include "picture.h"

// What one timed render measured.
struct Sample {
    double seconds = 0;             // the clock's seconds
    double ticks = 0;               // the time-stamp counter's ticks; 0 without a counter
    double processor_seconds = -1;  // the thread's processor time; -1: not measured
    // The core clock (Hz) read just before and just after the render, when asked for; 0:
    // not read, or no clock reference on this machine.
    double hz_before = 0, hz_after = 0;
    int64_t passes = 0;             // the kernel's own passes, on a counted render
};

struct Sampler {
    // What the functions below work on, passed to each as its first argument: a fake
    // sampler's script, so that a test needs no process globals. The real sampler has
    // none (null).
    void* context;
    // Readies what the timing needs (the core clock's chain) and records it in the machine.
    void (*prepare)(void* context, Machine* machine);
    // Whether `kernel` is built into this program.
    bool (*built)(void* context, int kernel);
    // Draws the reference of `kernel` on `region` (its portable form or model) with its
    // passes counted: the picture, and the iteration count as the return value.
    int64_t (*reference)(void* context, int kernel, int region, Picture* picture);
    // Draws `kernel` on `region` once, timed, into `picture`. `counted`: the kernel's own
    // passes are counted (a run without references). `clocked`: the core clock is read
    // just before and just after.
    Sample (*render)(void* context, int kernel, int region, bool counted, bool clocked,
                     Picture* picture);
    // The sweep of `region` with a kernel that does nothing, timed: its seconds.
    double (*empty_sweep)(void* context, int region);
    // The monotonic clock, in seconds.
    double (*clock)(void* context);
    // Whether Ctrl-C asked the run to stop.
    bool (*interrupted)(void* context);
};
