// The screen, the iteration budget and the two views the programs draw.
#pragma once

#include <cstdint>

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kMaxIterations = 2048;

// A rectangle of the plane of z <- z*z - c: real range x0 .. x1 (left to right),
// imaginary range y0 .. y1 (bottom to top).
struct Region {
    float x0, x1, y0, y1;
};

// Hexadecimal float literals give the exact single-precision values.
constexpr Region kRegionDetail = {0x1.333334p-1f, 0x1.333334p+0f, 0.0f, 0x1.99999ap-2f};
constexpr Region kRegionWhole = {-0x1.ccccccp-1f, 0x1.0cccccp+1f, -0x1.333334p+0f,
                                 0x1.333334p+0f};
