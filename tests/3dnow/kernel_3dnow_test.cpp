// The 3DNow! kernels against their binary32 models, bit for bit, with the machine state
// every call leaves behind, and their whole pictures against the reference hashes.
// Executing them needs a processor with 3DNow!; elsewhere those tests skip (the test
// run executes them on an emulated one).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "checked_call.h"
#include "escape_kernel.h"
#include "has3dnow.h"
#include "reference_pictures.h"
#include "region.h"
#include "surface.h"

namespace {

#define REQUIRE_3DNOW()                                                                  \
    if (!Has3DNow())                                                                     \
    GTEST_SKIP() << "this processor has no 3DNow!; the emulated test run executes this"

struct Kernel3DNow {
    const char* name;
    EscapeKernelPtr kernel;
    EscapeKernelPtr model;
};

const Kernel3DNow kKernels[] = {
    {"Kernel3DNowScalar", Kernel3DNowScalar, Kernel3DNowScalarModel},
    {"Kernel3DNowPacked", Kernel3DNowPacked, Kernel3DNowPackedModel},
};

// Loads eight values onto the x87 stack and adds them there. Were any register still
// tagged in use, a load would overflow the stack and the sum would come out as a NaN.
double X87SumOfEight() {
    static const double values[8] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.5};
    double sum;
    __asm__ __volatile__(
        "fldl 0(%1)\n\tfldl 8(%1)\n\tfldl 16(%1)\n\tfldl 24(%1)\n\t"
        "fldl 32(%1)\n\tfldl 40(%1)\n\tfldl 48(%1)\n\tfldl 56(%1)\n\t"
        "faddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\t"
        "fstpl %0"
        : "=m"(sum)
        : "r"(values), "m"(values)
        : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    return sum;
}

struct Point {
    const char* what;
    float x, y;
};

// Points whose arithmetic reaches the ends of the single-precision range. The models
// follow AMD's definition there (results below the smallest normal become zero, overflow
// clamps to the largest normal); where an emulator rounds to denormals or infinities
// instead, the escape test still sees the same side of 4.0, so the results must agree.
const Point kSpecialPoints[] = {
    {"origin", 0.0f, 0.0f},
    {"negative zeros", -0.0f, -0.0f},
    {"squares underflow", 1e-20f, 1e-20f},
    {"real square underflows", -3e-25f, 0.0f},
    {"denormal real part", 1e-40f, 0.0f},
    {"denormal imaginary part", 0.0f, -1e-41f},
    {"denormal beside a normal", 1e-40f, 0.5f},
    {"real square overflows", 1e20f, 0.0f},
    {"imaginary square overflows", 0.0f, -3e38f},
    {"largest normals", FLT_MAX, -FLT_MAX},
    {"cusp, slow convergence", -0.25f, 0.0f},
    {"just outside the cusp", -0.2500001f, 0.0f},
    {"period-2 neck", 0.75f, 0.0f},
    {"near the neck", 0.75f, 1e-4f},
    {"m0 exactly 4.0", 2.0f, 0.0f},
    {"m0 rounds to 4.0", 2.0f, 0.0001f},
    {"on the imaginary axis", 0.0f, 2.0f},
};

// Random points inside and around both regions (each widened by half its size on every
// side), plus the special points.
std::vector<std::pair<float, float>> TestPoints(int per_region) {
    std::vector<std::pair<float, float>> points;
    for (const Point& p : kSpecialPoints) points.emplace_back(p.x, p.y);
    std::mt19937 rng(3);
    for (const Region* r : {&kRegionDetail, &kRegionWhole}) {
        const float w = r->x1 - r->x0, h = r->y1 - r->y0;
        std::uniform_real_distribution<float> ux(r->x0 - w / 2, r->x1 + w / 2);
        std::uniform_real_distribution<float> uy(r->y0 - h / 2, r->y1 + h / 2);
        for (int i = 0; i < per_region; ++i) points.emplace_back(ux(rng), uy(rng));
    }
    return points;
}

// Every call goes through CallWithCanaries; afterwards the x87 unit must be as the kernel
// found it (control word unchanged, every register empty, top at 0) and work normally.
TEST(Kernel3DNow, MatchesModelAndLeavesTheX87UnitUsable) {
    REQUIRE_3DNOW();
    const X87State before = ReadX87State();
    ASSERT_EQ(before.tag, kX87AllEmpty);
    const int32_t budgets[] = {kMaxIterations, 1, 2, 3, 100000};
    const auto points = TestPoints(1500);
    for (const Kernel3DNow& k : kKernels) {
        int calls = 0, escaped = 0, mismatches = 0, state_faults = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [x, y] = points[i];
            for (int32_t budget : budgets) {
                // The special points with every budget, the random ones with the programs'.
                if (budget != kMaxIterations && i >= std::size(kSpecialPoints)) continue;
                uint64_t after[kCalleeSavedCount];
                const int32_t got = CallWithCanaries(k.kernel, x, y, budget, after);
                const X87State state = ReadX87State();
                const double sum = X87SumOfEight();
                const X87State after_sum = ReadX87State();
                const int32_t want = k.model(x, y, budget);
                ++calls;
                escaped += got != 0;
                if (got != want && ++mismatches <= 5) {
                    ADD_FAILURE() << k.name << " at (" << x << ", " << y << "), max_iter "
                                  << budget << ": " << got << ", model " << want;
                }
                bool ok = state.control == before.control && state.tag == kX87AllEmpty &&
                          (state.status & kX87TopMask) == 0 && sum == 255.5 &&
                          after_sum.tag == kX87AllEmpty;
                for (int r = 0; r < kCalleeSavedCount; ++r) ok &= after[r] == kCanaries[r];
                if (!ok && ++state_faults <= 5) {
                    ADD_FAILURE() << k.name << " at (" << x << ", " << y << "): control word "
                                  << std::hex << state.control << ", tag word " << state.tag
                                  << ", status " << state.status << ", x87 sum afterwards "
                                  << std::dec << sum;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << k.name << " over " << calls << " calls";
        EXPECT_EQ(state_faults, 0) << k.name;
        EXPECT_GT(escaped, calls / 4) << k.name << ": the points must exercise both exits";
        EXPECT_LT(escaped, calls - calls / 10) << k.name << ": the points must exercise both exits";
    }
}

// The two kernels round the real part in a different order: at some points near the
// boundary they disagree, each matching its own model.
TEST(Kernel3DNow, ScalarAndPackedDifferSomewhere) {
    REQUIRE_3DNOW();
    int differences = 0;
    for (const auto& [x, y] : TestPoints(1500)) {
        differences += Kernel3DNowScalar(x, y, kMaxIterations) != Kernel3DNowPacked(x, y, kMaxIterations);
    }
    EXPECT_GT(differences, 0);
}

struct PictureCase {
    const char* name;
    std::vector<unsigned char> (*draw)(const Region&);  // the sweep bound to one kernel
    const Region* region;
    uint64_t hash;
};

// Each picture is its own test, so that the emulated runs can share them out.
class Kernel3DNowPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Kernel3DNowPicture, MatchesReferenceHash) {
    REQUIRE_3DNOW();
    const PictureCase& c = GetParam();
    const std::vector<unsigned char> picture = c.draw(*c.region);
    EXPECT_EQ(PictureHash(picture), c.hash) << c.name << ": 0x" << std::hex << PictureHash(picture);
    EXPECT_EQ(ReadX87State().tag, kX87AllEmpty) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Kernel3DNowPicture,
    ::testing::Values(
        PictureCase{"ScalarDetail", DrawPicture<Kernel3DNowScalar>, &kRegionDetail, kHash3DNowScalarDetail},
        PictureCase{"ScalarWhole", DrawPicture<Kernel3DNowScalar>, &kRegionWhole, kHash3DNowScalarWhole},
        PictureCase{"PackedDetail", DrawPicture<Kernel3DNowPacked>, &kRegionDetail, kHash3DNowPackedDetail},
        PictureCase{"PackedWhole", DrawPicture<Kernel3DNowPacked>, &kRegionWhole, kHash3DNowPackedWhole}),
    [](const ::testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

}  // namespace
