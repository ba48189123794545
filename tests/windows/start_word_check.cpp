// A windowed program (no console) that reports the x87 control word as WinMain finds it:
// the start-up must have set the precision control to 53 bits, with rounding to nearest,
// before WinMain runs, exactly as for the benchmark programs, which link the same way.
#include <windows.h>

#include <cstdio>

#include "x87_control.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const uint16_t word = X87ControlWord();
    const bool precision53 = (word & kX87PrecisionMask) == kX87Precision53;
    const bool nearest = (word & kX87RoundingMask) == 0;
    std::printf("x87 control word at WinMain: %04x (precision %s, rounding %s)\n", word,
                precision53 ? "53 bits" : "not 53 bits", nearest ? "to nearest" : "not to nearest");
    return precision53 && nearest ? 0 : 1;
}
