// The core clock of a run, from the chain of dependent adds timed before and after each
// render: the clock each time, a render's core cycles, and the clock over the rounds.
// Pure functions of measured times, so that the tests can give them any times they like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A reading runs the chain at least kChainTries times and counts the fastest: an interrupt
// or another process only ever makes a chain slower. On a loaded machine all of the first
// few can be slowed, so more are run until the two fastest agree within kChainAgreement,
// up to kChainMostTries in all.
constexpr int kChainTries = 3;
constexpr int kChainMostTries = 15;
constexpr double kChainAgreement = 0.005;
// One chain takes about this long: long against the clock's step, short against a render.
constexpr double kChainSeconds = 0.001;

// Whether the chains timed so far (`seconds`, in any order) settle a reading: their two
// fastest agree within kChainAgreement of the faster, or a time is not positive (a clock
// too coarse to time the chain, which more tries cannot mend).
bool ChainReadingSettled(const std::vector<double>& seconds);
// The core clock in Hz from one chain: `adds` dependent adds of `cycles_per_add` cycles
// each took `seconds`. 0 when the time is not positive.
double ChainHz(double adds, double cycles_per_add, double seconds);
// The blocks of a chain that takes about kChainSeconds, from one that took `seconds` with
// `blocks` blocks; at least 1, and never more than 2^24.
uint32_t ChainBlocksFor(uint32_t blocks, double seconds);
// A render's core cycles: its seconds at the mean of the clock read just before and just
// after it. 0 when either reading is missing (0).
double RenderCycles(double seconds, double hz_before, double hz_after);

// The clock over a run: each round's median reading, then the median of those and their
// spread (relative MAD, lowest, highest).
struct CoreClock {
    double hz = 0;  // 0: not measured
    double relative_mad = 0, min_hz = 0, max_hz = 0;
    int rounds = 0;
    double cycles_per_add = 1;
    int64_t chain_adds = 0;  // the adds of one chain
};
// `by_round[i]` holds the readings (Hz) taken around the renders of round i + 1; rounds
// without any are left out.
CoreClock SummarizeCoreClock(const std::vector<std::vector<double>>& by_round);

// How far the clock from the chain and the time-stamp counter's rate are apart, for the
// outputs: "core clock: 3412.6 MHz (dependent adds, 1 cycle each; median of 5 rounds,
// spread 0.40 %, 3390.1-3450.2 MHz); / counter rate: 1.312". Where the counter counts
// core cycles (`counter_counts_cycles`) the two should agree: within kCounterAgreement of
// 1 they are said to agree, beyond it to DISAGREE.
constexpr double kCounterAgreement = 0.02;
std::string CoreClockText(const CoreClock& clock, double tsc_hz, bool counter_counts_cycles);
