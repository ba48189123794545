// A windowed program (no console) that reports the x87 control word as WinMain finds it.
// It is linked like the benchmark programs, with their process start-up, which must have
// set the precision control to 53 bits and rounding to nearest before WinMain runs; with
// the exception masks as Windows starts a process, that is the word 0x027F.
//
// Built a second time with BENCH_SPOIL_START_WORD and the entry point SpoilStartWord: the
// control word is first set to 64 bits with rounding toward zero (0x0F7F) before the
// start-up runs, so the check fails unless the start-up itself sets both fields.
#include <windows.h>

#include <cstdio>

#include "x87_control.h"

#ifdef BENCH_SPOIL_START_WORD
extern "C" void WinMainCRTStartup();

extern "C" void SpoilStartWord() {
    X87SetControlWord(0x0F7F);
    WinMainCRTStartup();
}
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const uint16_t word = X87ControlWord();
    const bool precision53 = (word & kX87PrecisionMask) == kX87Precision53;
    const bool nearest = (word & kX87RoundingMask) == 0;
    char line[128];
    _snprintf(line, sizeof line, "x87 control word at WinMain: %04x (precision %s, rounding %s)\n",
              word, precision53 ? "53 bits" : "not 53 bits",
              nearest ? "to nearest" : "not to nearest");
    line[sizeof line - 1] = '\0';
    std::fputs(line, stdout);
    std::fflush(stdout);
    return word == 0x027F ? 0 : 1;
}
