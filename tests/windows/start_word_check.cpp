// A windowed program (no console) that reports the x87 control word as WinMain finds it.
// It is linked like the benchmark programs, with their process start-up, which must have
// set the precision control to 53 bits and rounding to nearest before WinMain runs; with
// the exception masks as Windows starts a process, that is the word 0x027F.
//
// It also reports whether WinMain was called with the stack aligned to 16 bytes, the
// alignment the compiled code assumes and keeps.
//
// Built a second time with BENCH_SPOIL_START_WORD and the entry point SpoilStartWord: the
// control word is first set to 64 bits with rounding toward zero (0x0F7F) and the stack
// put 4 bytes off that alignment before the start-up runs, so the check fails unless the
// start-up itself sets both fields and aligns the stack.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "x87_control.h"

#ifdef BENCH_SPOIL_START_WORD
extern "C" void SpoilStartWord() {
    X87SetControlWord(0x0F7F);
    // The start-up never returns: enter it with the stack 4 bytes off alignment.
    __asm__ __volatile__("andl $-16, %%esp\n\tsubl $4, %%esp\n\tcall _WinMainCRTStartup" : : : "memory");
}
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const uint16_t word = X87ControlWord();
    const bool precision53 = (word & kX87PrecisionMask) == kX87Precision53;
    const bool nearest = (word & kX87RoundingMask) == 0;
    // The frame pointer sits below the return address; the caller's stack pointer at the
    // call, 8 bytes above it, is the one that must be aligned.
    const uintptr_t at_call = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) + 8;
    char line[200];
    _snprintf(line, sizeof line,
              "x87 control word at WinMain: %04x (precision %s, rounding %s)\n"
              "stack at the call of WinMain: %08lx (%saligned to 16 bytes)\n",
              word, precision53 ? "53 bits" : "not 53 bits",
              nearest ? "to nearest" : "not to nearest", static_cast<unsigned long>(at_call),
              at_call % 16 == 0 ? "" : "not ");
    line[sizeof line - 1] = '\0';
    std::fputs(line, stdout);
    std::fflush(stdout);
    return word == 0x027F && at_call % 16 == 0 ? 0 : 1;
}
