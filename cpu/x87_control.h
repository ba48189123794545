// The x87 control word: the benchmark's double-precision arithmetic needs the precision
// control at 53 bits (binary64 significands) with rounding to nearest, from before the
// first kernel runs. The x87 starts at 64 bits on Linux, so every executable of the
// project calls X87SetDoublePrecision first thing.
#pragma once

#include <cstdint>

// Precision control field (bits 8 and 9) and its 53-bit setting.
constexpr uint16_t kX87PrecisionMask = 0x0300;
constexpr uint16_t kX87Precision53 = 0x0200;
// Rounding control field (bits 10 and 11); 0 is round to nearest.
constexpr uint16_t kX87RoundingMask = 0x0C00;

// Sets the precision control to 53 bits and leaves every other field as it is. Does
// nothing on processors without an x87 unit.
void X87SetDoublePrecision();

// The current control word (0 where there is no x87 unit).
uint16_t X87ControlWord();
void X87SetControlWord(uint16_t word);
