// What a long run tells while it runs, and how many rounds fit a time budget: pure
// functions of measured times, so that the tests can give them any times they like.
#pragma once

#include <string>
#include <vector>

// The fewest timed runs per program that let the rank test give a verdict (5 and 5 at
// the 1 % level).
constexpr int kMinVerdictRuns = 5;
// With --time-limit and no --runs, the rounds are as many as fit, up to this many.
constexpr int kMaxBudgetRounds = 30;
// Redirected to a file or a pipe, the status is a plain line at most this often.
constexpr double kPlainStatusInterval = 5.0;

// Parses a duration: a number with s, m or h after it ("90s", "10m", "1.5h"), or a plain
// number of seconds. Returns false when it is not one, or not above 0.
bool ParseDuration(const std::string& text, double* seconds);

// The seconds left of the timed runs: every run still to come of each item takes the
// mean of that item's runs measured so far (the warm-up's included). `measured[i]` holds
// the seconds item i has taken, `left[i]` its runs still to come. -1 while an item with
// runs to come has not been measured yet.
double EstimateSecondsLeft(const std::vector<std::vector<double>>& measured,
                           const std::vector<int>& left);

// "40 s", "2 min 30 s", "14 min", "1 h 05 min": a duration rounded to what a person reads
// (below ten minutes to 10 s, below an hour to the minute).
std::string DurationText(double seconds);
// "round 2 of 5, 41 % done, about 6 min left": `done` is the seconds of the timed runs
// done, `left` the estimate (-1: none yet).
std::string ProgressText(int round, int rounds, double done, double left);

// Whether the status is shown now: on a terminal after every render, elsewhere at most
// once every kPlainStatusInterval seconds (`last` < 0: never shown yet).
bool ShowStatusNow(bool terminal, double now, double last);
// The text that shows `status`: on a terminal, the one line rewritten in place (a carriage
// return, and spaces over what is left of the previous one, `previous` characters long);
// elsewhere a plain line. No escape sequences, so that every console shows it alike.
std::string StatusText(bool terminal, const std::string& status, size_t previous);
// On a terminal, what clears the status line before other text is written there.
std::string ClearStatusText(bool terminal, size_t previous);

// The rounds a time budget allows. `spent` is the time the run has taken so far (the
// references and the warm-up), `round` the seconds one round is expected to take, `most`
// the rounds wanted at most (--runs, or kMaxBudgetRounds).
struct BudgetPlan {
    int rounds = 0;    // how many rounds fit, at most `most`
    bool fits = true;  // false: not even kMinVerdictRuns rounds fit
};
BudgetPlan PlanRounds(double budget, double spent, double round, int most);

// A program's cost in a fresh run of its own: its reference, warm-up and timed renders.
struct ProgramCost {
    int kernel = 0, region = 0;
    double seconds = 0;
};
// The largest selection of kernels and regions (every selected kernel on every selected
// region) whose programs fit the budget in a fresh run of kMinVerdictRuns rounds, as a
// command line's options ("--kernels x87a,x87b --regions whole"); "" when none fits.
std::string ProposeSelection(const std::vector<ProgramCost>& costs, double budget);

// What is known of a program to time while the references and the warm-up are drawn, so
// that a time limit too short is said as soon as it shows.
struct ProgramSoFar {
    int kernel = 0, region = 0;
    double reference = -1;  // its reference's seconds; -1: not drawn yet
    double warmup = -1;     // the mean of its warm-up renders so far; -1: none yet
    int warmups_left = 0;   // its warm-up renders still to come
};

// The share of its reference's time that a program's render is taken to last at the
// least, until its warm-up has been timed. The references are drawn by the portable C++
// forms and the models, the renders by the assembly kernels, which may be faster: under
// qemu-x86_64 -cpu phenom the scalar 3DNow! kernel takes half its model's time and the
// packed one 0.31 of it; on x86-64 the x87 kernels take about 1.35 times their portable
// forms' time. A quarter stays below all of these, so that the least time left is not
// more than the real time: a plan that fits is not refused on this estimate. (A real
// 3DNow! processor, running the models' x87 code, is not measured here.)
constexpr double kLeastRenderShare = 0.25;

// The least time the run still needs for `rounds` timed rounds after the warm-ups left:
// each render of a program takes the mean of its warm-up renders, or before those
// kLeastRenderShare of its reference's time; a program not drawn yet counts nothing (its
// reference, warm-up and runs are not known at all). The empty-kernel sweeps (about a
// hundredth of a round or less) count nothing either.
double LeastSecondsLeft(const std::vector<ProgramSoFar>& programs, int rounds);

// Each program's cost in a fresh run of its own (ProposeSelection) from what is known so
// far: its reference, `warmups` warm-up renders and kMinVerdictRuns timed renders, each
// render taking the mean of its warm-up renders or, before those, its reference's whole
// time: two to three times what the 3DNow! kernels take under QEMU, three quarters of what
// the x87 kernels take on x86-64 (there the proposal may be too hopeful, and the plan
// after the warm-up says so). A program not drawn yet costs more than any budget, so that no
// proposal holds it.
std::vector<ProgramCost> FreshRunCosts(const std::vector<ProgramSoFar>& programs, int warmups);
