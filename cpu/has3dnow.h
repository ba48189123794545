// Whether the processor executes 3DNow! instructions.
#pragma once

#include <cstdint>

// 1 when the processor reports 3DNow! (bit 31 of EDX for extended CPUID function
// 0x80000001), 0 otherwise and on processors other than x86. Any vendor passes.
int Has3DNow();

// The registers CPUID leaves for one function.
struct CpuidRegs {
    uint32_t eax, ebx, ecx, edx;
};

// What the probe asks the processor, as functions so that the decision can be run against
// any answers: whether the ID flag (bit 21 of EFLAGS) can be flipped, and CPUID itself.
typedef int (*IdFlagTogglesFn)();
typedef CpuidRegs (*CpuidFn)(uint32_t function);

constexpr uint32_t kEflagsIdBit = 0x200000u;
constexpr uint32_t kCpuidExtendedMax = 0x80000000u;
constexpr uint32_t kCpuidExtendedFeatures = 0x80000001u;
constexpr uint32_t kEdx3DNowBit = 0x80000000u;

// The probe's decision: no CPUID when the ID flag does not toggle; CPUID is asked for
// 0x80000001 only when 0x80000000 reports it exists. Has3DNow is this function applied
// to the processor's own answers.
int Has3DNowDecide(IdFlagTogglesFn id_flag_toggles, CpuidFn cpuid);
