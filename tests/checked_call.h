// Calls an assembly routine the way checkasm does: with known values in every register the
// routine must preserve, then reports what it left behind, so a test can check that the
// routine kept the calling convention and left the x87 unit as it found it.
#pragma once

#include <cstdint>

#include "escape_kernel.h"

constexpr int kCalleeSavedCount = 6;  // rbx, rbp, r12, r13, r14, r15

// The values CallWithCanaries puts in the callee-saved registers before the call.
extern "C" const uint64_t kCanaries[kCalleeSavedCount];

// Calls kernel(x, y, max_iter) with the canaries loaded and stores the callee-saved
// registers as the kernel left them in after[].
extern "C" int32_t CallWithCanaries(EscapeKernelPtr kernel, float x, float y,
                                    int32_t max_iter, uint64_t after[kCalleeSavedCount]);

// x87 state as FNSTENV reports it.
struct X87State {
    uint16_t control;
    uint16_t status;
    uint16_t tag;
};

inline X87State ReadX87State() {
    // The 28-byte environment of 32-bit protected mode: control, status and tag words at
    // offsets 0, 4 and 8. FNSTENV masks all exceptions afterwards, so reload it at once.
    uint16_t env[14];
    __asm__ __volatile__("fnstenv %0\n\tfldenv %0" : "=m"(env));
    return X87State{env[0], env[2], env[4]};
}

// An empty x87 stack: every register tagged empty (11b) and the top at 0.
constexpr uint16_t kX87AllEmpty = 0xFFFF;
constexpr uint16_t kX87TopMask = 0x3800;
