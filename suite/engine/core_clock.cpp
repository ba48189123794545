/*
 * Turns timed runs of a chain of dependent adds into core-clock figures. A chain's block count is
 * first scaled so that one chain takes about kChainSeconds, and the chain is tried until its
 * fastest times agree. Each settled time becomes a reading in Hz, and the readings taken just
 * before and after a render give that render's cycles. The readings of the rounds are then reduced
 * to one median clock with its spread and written as a line of text. All of these are arithmetic
 * on the times passed in, with no state kept between calls.
 */
#include "core_clock.h"

#include "stats.h"
#include "system.h"

double ChainHz(double adds, double cycles_per_add, double seconds) {
    return seconds > 0 ? adds * cycles_per_add / seconds : 0;
}

// Keeps the two smallest times, and a tie fills the second slot. With 1.000, 1.004 and 1.2 ms,
// 0.004 ≤ 0.005 × 1.000, so the reading is settled. A single time leaves second at 0, so it is not
// settled.
bool ChainReadingSettled(const std::vector<double>& seconds) {
    double fastest = 0, second = 0;
    for (double t : seconds) {
        if (t <= 0) return true;
        if (fastest == 0 || t < fastest) {
            second = fastest;
            fastest = t;
        } else if (second == 0 || t < second) {
            second = t;
        }
    }
    return second > 0 && second - fastest <= kChainAgreement * fastest;
}

// Scales the blocks in proportion so that a chain hits kChainSeconds, rounding to the nearest
// whole block: 1000 blocks in 0.25 ms gives 4000.
uint32_t ChainBlocksFor(uint32_t blocks, double seconds) {
    const double most = 16777216.0;
    if (seconds <= 0) return blocks < 1 ? 1 : blocks;
    const double wanted = static_cast<double>(blocks) * kChainSeconds / seconds;
    if (wanted >= most) return static_cast<uint32_t>(most);
    return wanted < 1 ? 1 : static_cast<uint32_t>(wanted + 0.5);
}

double RenderCycles(double seconds, double hz_before, double hz_after) {
    if (hz_before <= 0 || hz_after <= 0) return 0;
    return seconds * 0.5 * (hz_before + hz_after);
}

// Rounds with no readings are skipped. With none left, hz stays 0, meaning not measured, and
// cycles_per_add and chain_adds keep their defaults.
CoreClock SummarizeCoreClock(const std::vector<std::vector<double>>& by_round) {
    CoreClock clock;
    std::vector<double> medians;
    for (const std::vector<double>& round : by_round) {
        if (!round.empty()) medians.push_back(Median(round));
    }
    if (medians.empty()) return clock;
    const Summary s = Summarize(medians);
    clock.hz = s.median;
    clock.relative_mad = s.relative_mad;
    clock.min_hz = s.min;
    clock.max_hz = s.max;
    clock.rounds = static_cast<int>(medians.size());
    return clock;
}

std::string CoreClockText(const CoreClock& clock, double tsc_hz, bool counter_counts_cycles) {
    if (clock.hz <= 0) return "core clock: not measured";
    std::string text = Format("core clock: %.1f MHz (dependent adds, %g cycle%s each; median of "
                              "%d round%s, spread %.2f %%, %.1f-%.1f MHz)",
                              clock.hz / 1e6, clock.cycles_per_add,
                              clock.cycles_per_add == 1 ? "" : "s", clock.rounds,
                              clock.rounds == 1 ? "" : "s", 100 * clock.relative_mad,
                              clock.min_hz / 1e6, clock.max_hz / 1e6);
    // Without a counter rate, the ratio and its agreement note are left out.
    if (tsc_hz > 0) {
        const double ratio = clock.hz / tsc_hz;
        text += Format("; / counter rate: %.3f", ratio);
        if (counter_counts_cycles)
            text += ratio > 1 + kCounterAgreement || ratio < 1 - kCounterAgreement
                        ? " (DISAGREE: this processor's counter counts core cycles)"
                        : " (agree: this processor's counter counts core cycles)";
    }
    return text;
}
