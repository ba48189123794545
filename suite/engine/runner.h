// The run loop: every selected kernel on every selected region drawn against its reference,
// warmed up and timed in rounds through a sampler (sampler.h), and each program's samples
// summarized. It collects and decides; it never prints: what a person reads while it runs
// goes to an observer.
#pragma once

#include <cstdint>
#include <string>

#include "run.h"
#include "sampler.h"

// What a person reads while the run goes on.
struct RunObserver {
    // What the functions below work on, passed to each as its first argument (a test's
    // record of the lines; null for the console).
    void* context;
    // A line of progress, with its '\n'; "" only clears the status line.
    void (*say)(void* context, const std::string& text);
    // The status line ("round 2 of 5, 41 % done, about 6 min left"), shown as often as
    // the console allows.
    void (*status)(void* context, const std::string& text);
    // A step of the run's course, with its '\n' (a reference drawn, a run's time): a line of
    // the log where the console keeps one, else the status line. Null: `say` takes it.
    void (*step)(void* context, const std::string& text);
};

// How a run ended.
enum RunOutcome {
    kRunComplete,     // every round done, or the rounds done before Ctrl-C: outputs follow
    kRunTooShort,     // the time limit leaves no room for a verdict (exit code 2)
    kRunNothingKept,  // Ctrl-C before a round was done: nothing to keep, nothing written
};

// What the run sets out to do on this machine: the rounds and warm-up asked for, or on an
// emulated processor one drawing of each picture unless asked otherwise (a time limit
// keeps its warm-up to plan from); the seed given, or `clock_seed`.
RunRecord PlanRecord(const Options& options, bool emulated, uint32_t clock_seed);

// Why `kernel` cannot run on this machine, or "" when it can: `built` says whether this
// program holds its code.
std::string Unavailability(int kernel, bool built, const Machine& machine);

// The run: `report` holds the machine, the options and the record that PlanRecord made.
// Draws each selected program's reference (and the model's picture of a kernel that
// cannot run here, when its partner of the same precision is selected), then the warm-up,
// then the timed rounds of the schedule (RunSchedule) with the empty-kernel sweep of each
// region timed in the same rounds; with a time limit the rounds are planned from the
// warm-up and, in the interleaved order, again after every round. Ctrl-C ends the runs
// after the render under way: the rounds done are kept. Fills the programs, the
// empty-kernel sweeps, the record's rounds and the core clock over the rounds.
RunOutcome RunPrograms(const Sampler& sampler, const RunObserver& observer, Report* report);


