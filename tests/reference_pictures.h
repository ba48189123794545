// FNV-1a hashes of the reference pictures: 640 x 480 pixels of three colour bytes each,
// as a 32-bit screen shows them after the clear to black and one render.
#pragma once

#include <cstdint>

constexpr uint64_t kHashX87ADetail = 0x502ebefd09f81bfdull;
constexpr uint64_t kHashX87AWhole = 0xc64b56f4aa9959b1ull;
constexpr uint64_t kHashX87BDetail = 0xfcddc194cc56580aull;
constexpr uint64_t kHashX87BWhole = 0xaec1bd1d808e5629ull;
constexpr uint64_t kHash3DNowScalarDetail = 0xf23ba038070c0ba1ull;
constexpr uint64_t kHash3DNowScalarWhole = 0xed20eaea2e4a7fcbull;
constexpr uint64_t kHash3DNowPackedDetail = 0x1fc834aad43424ceull;
constexpr uint64_t kHash3DNowPackedWhole = 0x5051fff3bb43d479ull;
