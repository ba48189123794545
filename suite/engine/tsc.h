// The processor's time-stamp counter (RDTSC, on every x86 processor from the Pentium on),
// read around each timed render. On processors whose counter runs at the core clock
// (K6-2, K6-III, Athlon, Athlon XP, or any machine held at a fixed clock) ticks are clock
// cycles; on current processors it counts at a constant reference rate.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#define SUITE_TSC 1
#endif

// Whether this processor has the counter (CPUID function 1, EDX bit 4).
bool HasTsc();

// The counter's value; 0 where there is none.
inline uint64_t ReadTsc() {
#if defined(SUITE_TSC)
    return __rdtsc();
#else
    return 0;
#endif
}
