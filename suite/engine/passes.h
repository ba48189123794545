// Passes a kernel made through its loop, derived from its result.
//
// A pass forms the squares, tests the previous pass's |z|^2, and, unless that test fires,
// forms the new z and counts the budget down. The test of the first pass looks at the
// 4.0 sentinel and never fires, so every kernel completes at least one pass. With a
// budget of N, a result r > 0 is the budget left when the test fired, after N - r
// completed passes; r = 0 means the budget ran out, after N completed passes (a test can
// only fire while the budget is at least 1, so escape never returns 0).
#pragma once

#include <cstdint>

inline int64_t PassesFromResult(int32_t result, int32_t max_iter) {
    return result == 0 ? max_iter : static_cast<int64_t>(max_iter) - result;
}
