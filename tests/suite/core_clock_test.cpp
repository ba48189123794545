// The core clock reference: the chain of dependent adds against its portable form, the
// cycles per add and the counter's kind from CPUID signatures, the arithmetic from chain
// and render times, and the chain's clock against a chain of another instruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "add_chain.h"
#include "core_clock.h"
#include "machine.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The chain runs every add it is asked for: its Fibonacci sequence modulo 2^32 ends where
// the portable form's does, for block counts that cross the loop's edges.
TEST(SuiteCoreClock, ChainRunsEveryAddOfThePortableForm) {
    for (uint32_t blocks : {0u, 1u, 2u, 3u, 63u, 64u, 65u, 1000u, 4097u}) {
        EXPECT_EQ(RunAddChain(blocks), AddChainPortable(blocks)) << blocks << " blocks";
    }
    // One block more changes the result: a chain that skipped its last block would be seen.
    EXPECT_NE(AddChainPortable(5), AddChainPortable(6));
    EXPECT_EQ(AddChainPortable(0), AddChainPortable(1));  // at least one block
}

// Cycles per add and whether the counter counts core cycles, from CPUID function 1's
// signature as the processor reports it.
TEST(SuiteCoreClock, FamilyRulesFromCpuidSignatures) {
    const struct {
        const char* name;
        const char* vendor;
        uint32_t signature;
        double cycles_per_add;
        bool counter_counts_cycles;
    } cases[] = {
        {"Pentium MMX", "GenuineIntel", 0x543, 1, true},
        {"Pentium II", "GenuineIntel", 0x652, 1, true},
        {"Pentium III", "GenuineIntel", 0x683, 1, true},
        {"Pentium M (Dothan)", "GenuineIntel", 0x6D8, 1, true},
        {"Core Duo (Yonah): constant rate", "GenuineIntel", 0x6E8, 1, false},
        {"Core 2", "GenuineIntel", 0x6F6, 1, false},
        {"Pentium 4 Willamette", "GenuineIntel", 0xF07, 0.5, true},
        {"Pentium 4 Northwood", "GenuineIntel", 0xF29, 0.5, true},
        {"Pentium 4 Prescott", "GenuineIntel", 0xF34, 1, false},
        {"Pentium 4 Cedar Mill", "GenuineIntel", 0xF65, 1, false},
        {"Skylake (extended model 5, model 14)", "GenuineIntel", 0x506E3, 1, false},
        {"K6-2", "AuthenticAMD", 0x58C, 1, true},
        {"K6-III", "AuthenticAMD", 0x591, 1, true},
        {"Athlon XP", "AuthenticAMD", 0x681, 1, true},
        {"Athlon 64 (family 15)", "AuthenticAMD", 0xF48, 1, false},
        {"Phenom (family 16)", "AuthenticAMD", 0x100F22, 1, false},
        {"WinChip 2", "CentaurHauls", 0x585, 1, false},
        {"another vendor's family 15 model 1", "CyrixInstead", 0xF10, 1, false},
    };
    for (const auto& c : cases) {
        int family = 0, model = 0, stepping = 0;
        DecodeSignature(c.signature, &family, &model, &stepping);
        EXPECT_EQ(AddChainCyclesPerAdd(c.vendor, family, model), c.cycles_per_add) << c.name;
        EXPECT_EQ(CounterCountsCoreCycles(c.vendor, family, model), c.counter_counts_cycles) << c.name;
    }
}

// From chain times and render times to a clock and cycles, with numbers worked by hand.
TEST(SuiteCoreClock, ArithmeticFromChainAndRenderTimes) {
    // 450 000 adds of one cycle in 1 ms: 450 MHz; of half a cycle: 225 MHz.
    EXPECT_DOUBLE_EQ(ChainHz(450000, 1, 0.001), 450e6);
    EXPECT_DOUBLE_EQ(ChainHz(450000, 0.5, 0.001), 225e6);
    EXPECT_EQ(ChainHz(450000, 1, 0), 0);
    // A render of 2 s between readings of 449 and 451 MHz: 900 million cycles.
    EXPECT_DOUBLE_EQ(RenderCycles(2.0, 449e6, 451e6), 900e6);
    EXPECT_EQ(RenderCycles(2.0, 0, 451e6), 0);  // a reading missing: no cycles
    // Calibration: 64 blocks in 0.1 ms -> 640 blocks for 1 ms; never 0, never above 2^24.
    EXPECT_EQ(ChainBlocksFor(64, 0.0001), 640u);
    EXPECT_EQ(ChainBlocksFor(64, 10.0), 1u);
    EXPECT_EQ(ChainBlocksFor(64, 1e-12), 16777216u);
    EXPECT_EQ(ChainBlocksFor(64, 0), 64u);

    // Three rounds: their medians 450, 452 and 449 MHz; an empty round is left out.
    const CoreClock clock = SummarizeCoreClock({{449e6, 450e6, 451e6}, {}, {452e6, 452e6}, {449e6}});
    EXPECT_EQ(clock.rounds, 3);
    EXPECT_DOUBLE_EQ(clock.hz, 450e6);
    EXPECT_DOUBLE_EQ(clock.min_hz, 449e6);
    EXPECT_DOUBLE_EQ(clock.max_hz, 452e6);
    EXPECT_DOUBLE_EQ(clock.relative_mad, 1e6 / 450e6);
    EXPECT_EQ(SummarizeCoreClock({}).hz, 0);
}

// When a reading has run enough chains: once its two fastest agree within 0.5 %, in any
// order, so that one chain slowed by another process never decides alone.
TEST(SuiteCoreClock, ReadingSettlesOnceTheTwoFastestChainsAgree) {
    struct Case {
        std::vector<double> seconds;
        bool settled;
    } const cases[] = {
        {{}, false},
        {{1.0e-3}, false},                            // one chain proves nothing
        {{1.000e-3, 1.004e-3}, true},                 // 0.4 % apart
        {{1.000e-3, 1.006e-3}, false},                // 0.6 % apart
        {{2.1e-3, 1.000e-3, 1.9e-3}, false},          // the first slowed, the other two far apart
        {{2.1e-3, 1.003e-3, 3.0e-3, 1.000e-3}, true}, // the fastest two came third and fourth
        {{1.0e-3, 1.0e-3, 0.9e-3}, false},            // a faster chain undoes the agreement
        {{1.0e-3, 0.0}, true},                        // a clock too coarse: more tries cannot help
        {{1.0e-3, -1e-9}, true},
    };
    for (const Case& c : cases) {
        std::string list;
        for (double t : c.seconds) list += std::to_string(t) + " ";
        EXPECT_EQ(ChainReadingSettled(c.seconds), c.settled) << "chains: " << list;
    }
}

// What the outputs say of the clock against the counter: agreement only where the counter
// counts core cycles, and a ratio beyond 2 % from 1 there pointed out.
TEST(SuiteCoreClock, ClockAgainstTheCounterInWords) {
    CoreClock clock;
    clock.hz = 450e6;
    clock.min_hz = 449e6;
    clock.max_hz = 451e6;
    clock.rounds = 5;
    const struct {
        double tsc_hz;
        bool counts_cycles;
        const char* expected;  // the text's end
    } cases[] = {
        {450.5e6, true, "; / counter rate: 0.999 (agree: this processor's counter counts core cycles)"},
        {441.5e6, true, "; / counter rate: 1.019 (agree: this processor's counter counts core cycles)"},
        {440e6, true, "; / counter rate: 1.023 (DISAGREE: this processor's counter counts core cycles)"},
        {337.5e6, false, "; / counter rate: 1.333"},
        {0, true, "449.0-451.0 MHz)"},
    };
    for (const auto& c : cases) {
        const std::string text = CoreClockText(clock, c.tsc_hz, c.counts_cycles);
        const std::string end = c.expected;
        ASSERT_GE(text.size(), end.size()) << text;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
        EXPECT_EQ(text.find("core clock: 450.0 MHz (dependent adds, 1 cycle each; median of 5 rounds"), 0u);
    }
    EXPECT_EQ(CoreClockText(CoreClock(), 450e6, true), "core clock: not measured");
}

#if defined(__i386__) || defined(__x86_64__)
// A chain of dependent 32-bit IMULs, 3 cycles each on the processors ThreeCycleImul names.
uint32_t ImulChain(uint32_t blocks) {
    uint32_t a = 3, b = 5;
    __asm__ volatile(
        "1:\n\t"
        ".rept 64\n\t"
        "imull %1, %0\n\t"
        ".endr\n\t"
        "decl %2\n\t"
        "jnz 1b"
        : "+r"(a), "+r"(b), "+r"(blocks)
        :
        : "cc");
    return a;
}

// Where a 32-bit IMUL of registers takes 3 cycles (Agner Fog, "Instruction tables": Intel
// from Sandy Bridge, family 6 model 0x2A on, and AMD from Zen, family 0x17 on), and the
// processor is not emulated.
bool ThreeCycleImul(std::string* why) {
    const Machine m = ReadMachine();
    if (m.emulated) {
        *why = "emulated processor: " + m.emulation_evidence;
        return false;
    }
    if ((m.vendor == "GenuineIntel" && m.family == 6 && m.model >= 0x2A) ||
        (m.vendor == "AuthenticAMD" && m.family >= 0x17))
        return true;
    *why = "no processor with a known 3-cycle IMUL: " + m.processor;
    return false;
}

// One run of a chain, in seconds.
template <typename Chain>
double Seconds(Chain chain, uint32_t blocks) {
    const auto t0 = std::chrono::steady_clock::now();
    chain(blocks);
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - t0;
    return t.count();
}

// The chain's clock is the core clock: a chain of another instruction, of another known
// latency, gives the same clock within 10 %. On a machine whose counter runs at a constant
// rate and whose clock moves, this is what can be checked. The two chains are timed
// alternately, 100 runs of about a millisecond each, and each keeps its fastest run: on a
// virtual machine a core shared with another guest slows either chain by up to a tenth
// for tens of milliseconds, and only the fastest run shows the chain alone on the core.
// The faults this is for are far outside the band: a chain timed at half a cycle or two
// cycles an add is off by a factor of 2, and one cycle lost every eight adds by 11 %.
// That the chain runs every add it is asked for is checked exactly above.
TEST(SuiteCoreClock, ChainAgreesWithAChainOfThreeCycleMultiplies) {
    std::string why;
    if (!ThreeCycleImul(&why)) GTEST_SKIP() << why;
    const uint32_t blocks = 20000;  // 2.56 million adds; 1.28 million multiplies
    double add_hz = 0, imul_hz = 0;
    for (int round = 0; round < 100; ++round) {
        add_hz = std::max(add_hz, ChainHz(blocks * 128.0, 1, Seconds(RunAddChain, blocks)));
        imul_hz = std::max(imul_hz, ChainHz(blocks * 64.0, 3, Seconds(ImulChain, blocks)));
    }
    RecordProperty("adds_mhz", std::to_string(add_hz / 1e6));
    RecordProperty("multiplies_mhz", std::to_string(imul_hz / 1e6));
    EXPECT_NEAR(add_hz / imul_hz, 1.0, 0.10) << "adds: " << add_hz / 1e6 << " MHz, multiplies: "
                                             << imul_hz / 1e6 << " MHz";
}
#endif

}  // namespace
