// The escape-time contract on every kernel form, and the assembly kernels checked bit for
// bit against their portable forms, with the machine state they leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "escape_kernel.h"
#include "kernel_list.h"
#include "region.h"
#include "x87_control.h"
#if !defined(BENCH_PORTABLE_KERNELS)
#include "checked_call.h"
#endif

namespace {

constexpr int32_t N = kMaxIterations;
const float kAbove2 = std::nextafter(2.0f, 3.0f);

struct EdgeCase {
    const char* what;
    float x, y;
    int32_t max_iter;
    int32_t expected;
};

// Results every kernel form must give, whatever its precision or operation order.
const EdgeCase kEdgeCases[] = {
    {"origin stays at 0", 0.0f, 0.0f, N, 0},
    {"whole region's top-left corner escapes at k=1", kRegionWhole.x0, kRegionWhole.y1, N, N - 2},
    {"detail region's top-left corner never escapes", kRegionDetail.x0, kRegionDetail.y1, N, 0},
    {"|c|^2 above 4 but m0 rounds to 4.0: escapes at k=2", 2.0f, 0.0001f, N, N - 3},
    {"m stays exactly 4.0: never escapes", 2.0f, 0.0f, N, 0},
    {"next single above 2.0: m0 above 4.0", kAbove2, 0.0f, N, N - 1},
    {"m0 exactly 4.0 on the imaginary axis, m1 = 20", 0.0f, 2.0f, N, N - 2},
    {"m0 exactly 4.0 on the negative real axis, m1 = 36", -2.0f, 0.0f, N, N - 2},
    {"m0 above 4.0", 3.0f, -1.0f, N, N - 1},
    {"m0 above 4.0, tiny budget", 0.0f, -2.5f, 2, 1},
    {"budget of 1: only the sentinel is tested", 3.0f, 3.0f, 1, 0},
    {"budget of 1 at the origin", 0.0f, 0.0f, 1, 0},
    {"budget of 1 inside the set", 0.6f, 0.4f, 1, 0},
    {"budget of 2 inside the set", 0.6f, 0.4f, 2, 0},
    {"large budget inside the set", 0.6f, 0.4f, 100000, 0},
    {"large budget, m0 above 4.0", 3.0f, 0.0f, 100000, 99999},
};

TEST(KernelContract, EdgeCasesOnEveryForm) {
    for (const NamedKernel& k : RunnableKernels()) {
        for (const EdgeCase& c : kEdgeCases) {
            EXPECT_EQ(k.kernel(c.x, c.y, c.max_iter), c.expected)
                << k.name << ": " << c.what << " (x=" << c.x << ", y=" << c.y
                << ", max_iter=" << c.max_iter << ")";
        }
    }
}

// Points where the two kernels of one precision disagree, each with the results worked out
// from the written operation order alone, outside this code (kernel_points.py: Python's
// binary64 arithmetic, rounded to binary32 through struct where the kernel works in single
// precision). Every form must give its own order's result: this tells x87a's order from
// x87b's and the scalar order from the packed one, which the cases above cannot.
struct OrderCase {
    float x, y;
    int32_t first, second;  // KernelX87A and KernelX87B, or the scalar and packed 3DNow! ones
};
const OrderCase kX87OrderCases[] = {
    {0x1.b5852ep-1f, -0x1.a7d14ep-3f, 1044, 1045},
    {0x1.366466p+0f, 0x1.15b01cp-3f, 367, 29},
    {0x1.1ad9c4p-1f, -0x1.e626c4p-2f, 794, 971},
};
const OrderCase k3DNowOrderCases[] = {
    {0x1.b5852ep-1f, -0x1.a7d14ep-3f, 851, 1482},
    {-0x1.17ebdap-3f, -0x1.2d4234p-1f, 1613, 592},
    {-0x1.4bc288p-2f, 0x1.f742bcp-2f, 1929, 1953},
};

TEST(KernelContract, EachFormFollowsItsOwnOperationOrder) {
    for (const NamedKernel& k : RunnableKernels()) {
        const bool x87 = k.reference == KernelX87APortable || k.reference == KernelX87BPortable;
        const bool first = k.reference == KernelX87APortable || k.reference == Kernel3DNowScalarModel;
        for (const OrderCase& c : x87 ? kX87OrderCases : k3DNowOrderCases) {
            EXPECT_EQ(k.kernel(c.x, c.y, N), first ? c.first : c.second)
                << k.name << " at (" << c.x << ", " << c.y << ")";
        }
    }
}

// Infinities and NaNs have bit patterns above 4.0's and count as escaped (the x87 forms;
// 3DNow! has no infinities or NaNs).
TEST(KernelContract, InfinityAndNanEscapeAtOnceOnX87Forms) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[][2] = {{inf, 0.0f}, {0.0f, -inf}, {nan, 0.0f}, {-nan, 1.0f}, {1e30f, 1e30f}};
    for (const NamedKernel& k : RunnableKernels()) {
        if (k.reference != KernelX87APortable && k.reference != KernelX87BPortable) continue;
        for (const auto& p : points) {
            EXPECT_EQ(k.kernel(p[0], p[1], N), N - 1) << k.name << " at " << p[0] << ", " << p[1];
        }
    }
}

// The result is N-1-k for the first k with m_k > 4: a longer budget shifts it by the
// difference, as long as the orbit escapes within the shorter one.
TEST(KernelContract, ResultShiftsWithTheBudget) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-0.9f, 2.1f), uy(-1.2f, 1.2f);
    for (const NamedKernel& k : RunnableKernels()) {
        int escaped = 0;
        for (int n = 0; n < 400; ++n) {
            const float x = ux(rng), y = uy(rng);
            const int32_t short_run = k.kernel(x, y, 300);
            if (short_run == 0) continue;
            ++escaped;
            EXPECT_EQ(k.kernel(x, y, 3000), short_run + 2700) << k.name << " at " << x << ", " << y;
        }
        EXPECT_GT(escaped, 100) << k.name;
    }
}

#if !defined(BENCH_PORTABLE_KERNELS)

// Random points inside and around a region, the region widened by half its size on
// every side.
std::vector<std::pair<float, float>> PointsAround(const Region& r, int count, unsigned seed) {
    std::mt19937 rng(seed);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    std::uniform_real_distribution<float> ux(r.x0 - w / 2, r.x1 + w / 2);
    std::uniform_real_distribution<float> uy(r.y0 - h / 2, r.y1 + h / 2);
    std::vector<std::pair<float, float>> points(count);
    for (auto& p : points) p = {ux(rng), uy(rng)};
    return points;
}

extern "C" const unsigned char KernelX87A_Body[];
extern "C" const unsigned char KernelX87B_Body[];
#if defined(BENCH_HAS_3DNOW_KERNELS)
extern "C" const unsigned char Kernel3DNowScalar_Body[];
extern "C" const unsigned char Kernel3DNowPacked_Body[];
#endif

// Every assembly kernel, the 3DNow! ones too (nothing here executes them).
TEST(KernelAssembly, BodyStartsOnA16ByteBoundaryRightAfterThePrologue) {
    const struct {
        const char* name;
        const void* entry;
        const unsigned char* body;
    } kernels[] = {
        {"KernelX87A", reinterpret_cast<const void*>(KernelX87A), KernelX87A_Body},
        {"KernelX87B", reinterpret_cast<const void*>(KernelX87B), KernelX87B_Body},
#if defined(BENCH_HAS_3DNOW_KERNELS)
        {"Kernel3DNowScalar", reinterpret_cast<const void*>(Kernel3DNowScalar), Kernel3DNowScalar_Body},
        {"Kernel3DNowPacked", reinterpret_cast<const void*>(Kernel3DNowPacked), Kernel3DNowPacked_Body},
#endif
    };
    for (const auto& k : kernels) {
        const auto entry = reinterpret_cast<uintptr_t>(k.entry);
        const auto body = reinterpret_cast<uintptr_t>(k.body);
        EXPECT_EQ(body % 16, 0u) << k.name;
        EXPECT_GT(body, entry) << k.name;
        EXPECT_LT(body - entry, 32u) << k.name << ": the prologue is a few instructions";
    }
}

// Bit-for-bit agreement with the portable form on many points, every call made with
// canaries in the callee-saved registers and the x87 state checked afterwards.
TEST(KernelAssembly, MatchesPortableFormAndKeepsMachineState) {
    const X87State before = ReadX87State();
    ASSERT_EQ(before.tag, kX87AllEmpty);
    const int32_t budgets[] = {kMaxIterations, 1, 2, 3, 37};
    for (const NamedKernel& k : RunnableKernels()) {
        if (!k.assembly) continue;
        int calls = 0, mismatches = 0, state_faults = 0;
        for (const Region* region : {&kRegionDetail, &kRegionWhole}) {
            const auto points = PointsAround(*region, 12000, 1234);
            for (size_t i = 0; i < points.size(); ++i) {
                const auto [x, y] = points[i];
                // Every point with the programs' budget, every seventh with short ones too.
                for (int32_t budget : budgets) {
                    if (budget != kMaxIterations && i % 7 != 0) continue;
                    uint64_t after[kCalleeSavedCount];
                    const int32_t got = CallWithCanaries(k.kernel, x, y, budget, after);
                    const X87State state = ReadX87State();
                    const int32_t want = k.reference(x, y, budget);
                    ++calls;
                    if (got != want && ++mismatches <= 5) {
                        ADD_FAILURE() << k.name << " at (" << x << ", " << y << "), max_iter "
                                      << budget << ": " << got << ", portable form " << want;
                    }
                    bool state_ok = state.control == before.control &&
                                    state.tag == kX87AllEmpty &&
                                    (state.status & kX87TopMask) == 0;
                    for (int r = 0; r < kCalleeSavedCount; ++r) state_ok &= after[r] == kCanaries[r];
                    if (!state_ok && ++state_faults <= 5) {
                        ADD_FAILURE() << k.name << " left the machine changed: control word "
                                      << std::hex << state.control << ", tag word " << state.tag
                                      << ", status " << state.status;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << k.name << " over " << calls << " calls";
        EXPECT_EQ(state_faults, 0) << k.name;
        EXPECT_GT(calls, 24000) << k.name;
    }
}

// The agreement above depends on the 53-bit precision control: at the x87's 64-bit
// setting the assembly kernels drift from binary64 at some points.
TEST(KernelAssembly, PrecisionControlMatters) {
    const uint16_t saved = X87ControlWord();
    ASSERT_EQ(saved & kX87PrecisionMask, kX87Precision53);
    int differences = 0;
    const auto points = PointsAround(kRegionWhole, 20000, 99);
    X87SetControlWord(static_cast<uint16_t>(saved | kX87PrecisionMask));  // 64-bit significand
    std::vector<int32_t> wide;
    for (const auto& [x, y] : points) wide.push_back(KernelX87A(x, y, kMaxIterations));
    X87SetControlWord(saved);
    for (size_t i = 0; i < points.size(); ++i) {
        differences += wide[i] != KernelX87APortable(points[i].first, points[i].second, kMaxIterations);
    }
    EXPECT_GT(differences, 0);
}

#endif  // !BENCH_PORTABLE_KERNELS

TEST(Startup, PrecisionIs53BitsAndRoundingToNearest) {
#if defined(__i386__) || defined(__x86_64__)
    const uint16_t word = X87ControlWord();
    EXPECT_EQ(word & kX87PrecisionMask, kX87Precision53);
    EXPECT_EQ(word & kX87RoundingMask, 0);
#else
    GTEST_SKIP() << "no x87 unit";
#endif
}

}  // namespace
