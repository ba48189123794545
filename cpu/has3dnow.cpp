#include "has3dnow.h"

int Has3DNowDecide(IdFlagTogglesFn id_flag_toggles, CpuidFn cpuid) {
    if (!id_flag_toggles()) return 0;  // no CPUID instruction
    if (cpuid(kCpuidExtendedMax).eax < kCpuidExtendedFeatures) return 0;
    return (cpuid(kCpuidExtendedFeatures).edx & kEdx3DNowBit) != 0 ? 1 : 0;
}

#if defined(__i386__) || defined(__x86_64__)

// x86-64 code may keep data in the 128 bytes below the stack pointer; the pushes below
// step over that area first.
#if defined(__x86_64__)
#define SKIP_RED_ZONE "lea -128(%%rsp), %%rsp\n\t"
#define RESTORE_RED_ZONE "\n\tlea 128(%%rsp), %%rsp"
#else
#define SKIP_RED_ZONE ""
#define RESTORE_RED_ZONE ""
#endif

// Flips the ID flag, writes EFLAGS back and reads it again; the flag sticks only where
// CPUID exists. The original flags are restored afterwards.
static int IdFlagToggles() {
    uintptr_t before, after;
    __asm__ __volatile__(
        SKIP_RED_ZONE
        "pushf\n\t"
        "pop %0\n\t"          // before = EFLAGS
        "mov %0, %1\n\t"
        "xor %2, %1\n\t"      // ID flag flipped
        "push %1\n\t"
        "popf\n\t"            // written back
        "pushf\n\t"
        "pop %1\n\t"          // after = EFLAGS as the processor kept it
        "push %0\n\t"
        "popf"                // original flags back
        RESTORE_RED_ZONE
        : "=&r"(before), "=&r"(after)
        : "ri"(static_cast<uintptr_t>(kEflagsIdBit))
        : "cc", "memory");
    return ((before ^ after) & kEflagsIdBit) != 0 ? 1 : 0;
}

static CpuidRegs Cpuid(uint32_t function) {
    CpuidRegs r;
    __asm__ __volatile__("cpuid"
                         : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx)
                         : "a"(function), "c"(0u));
    return r;
}

int Has3DNow() { return Has3DNowDecide(IdFlagToggles, Cpuid); }

#else

int Has3DNow() { return 0; }

#endif
