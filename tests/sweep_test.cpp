// The region sweep: fitting, traversal order, colours and surface layouts, with stand-in
// kernels that record their calls or return a chosen value.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "surface.h"
#include "sweep.h"

namespace {

int32_t g_fixed_result;
extern "C" int32_t FixedKernel(float, float, int32_t) { return g_fixed_result; }

std::vector<std::pair<float, float>> g_calls;
extern "C" int32_t RecordingKernel(float x, float y, int32_t max_iter) {
    g_calls.emplace_back(x, y);
    EXPECT_EQ(max_iter, kMaxIterations);
    return 0;
}

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(Regions, HoldTheirSinglePrecisionValues) {
    EXPECT_EQ(Bits(kRegionDetail.x0), 0x3F19999Au);
    EXPECT_EQ(Bits(kRegionDetail.x1), 0x3F99999Au);
    EXPECT_EQ(Bits(kRegionDetail.y0), 0x00000000u);
    EXPECT_EQ(Bits(kRegionDetail.y1), 0x3ECCCCCDu);
    EXPECT_EQ(Bits(kRegionWhole.x0), 0xBF666666u);
    EXPECT_EQ(Bits(kRegionWhole.x1), 0x40066666u);
    EXPECT_EQ(Bits(kRegionWhole.y0), 0xBF99999Au);
    EXPECT_EQ(Bits(kRegionWhole.y1), 0x3F99999Au);
}

struct Fit {
    const char* name;
    Region region;
    int columns, rows;
};
const Fit kFits[] = {{"detail", kRegionDetail, 640, 427}, {"whole", kRegionWhole, 600, 480}};

// Sweeps a region into a scratch 32-bit surface, recording every kernel call in g_calls.
int RecordSweep(const Region& r) {
    static std::vector<unsigned char> memory(4u * kScreenWidth * kScreenHeight);
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = memory.data();
    g_ddsd.lPitch = 4 * kScreenWidth;
    g_is24bpp = 0;
    g_calls.clear();
    return SweepRegion<RecordingKernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
}

// Columns outermost, top row first, and the edges where the fitting puts them.
TEST(Sweep, VisitsColumnsOutermostAndEndsOnTheFittedEdges) {
    for (const Fit& fit : kFits) {
        const Region& r = fit.region;
        EXPECT_EQ(RecordSweep(r), 1);
        ASSERT_EQ(g_calls.size(), static_cast<size_t>(fit.columns) * fit.rows) << fit.name;
        EXPECT_EQ(g_calls.front(), std::make_pair(r.x0, r.y1)) << fit.name;
        // The second call is one row further down the first column.
        EXPECT_EQ(g_calls[1].first, r.x0) << fit.name;
        EXPECT_LT(g_calls[1].second, r.y1) << fit.name;
        // The second column starts after the whole first one.
        EXPECT_GT(g_calls[static_cast<size_t>(fit.rows)].first, r.x0) << fit.name;
        EXPECT_EQ(g_calls[static_cast<size_t>(fit.rows)].second, r.y1) << fit.name;
        const auto last = g_calls.back();
        EXPECT_EQ(last.first, r.x1) << fit.name << ": the last column lies on x1";
        if (fit.rows == kScreenHeight) {
            EXPECT_EQ(last.second, r.y0) << fit.name << ": the last row lies on y0";
        } else {
            // The detail view's last row misses 0.0 by the rounding of its step.
            EXPECT_NEAR(last.second, -4.773e-9, 0.001e-9) << fit.name;
        }
    }
}

TEST(Sweep, DetailStepsAgreeAndWholeStepsDiffer) {
    for (const Fit& fit : kFits) {
        RecordSweep(fit.region);
        // Average steps over the whole extent: single neighbours are too coarse.
        const double stepy =
            (static_cast<double>(g_calls.front().second) - g_calls.back().second) / (fit.rows - 1);
        const double stepx =
            (static_cast<double>(g_calls.back().first) - g_calls.front().first) / (fit.columns - 1);
        if (fit.rows < kScreenHeight) {
            EXPECT_NEAR(stepx / stepy, 1.0, 1e-6) << fit.name;
        } else {
            EXPECT_NEAR(stepy / stepx, 1.0004, 0.0001) << fit.name;
        }
    }
}

// Exactly the fitted area is written, in every layout; nothing else changes, including
// the fourth byte of 32-bit pixels and the bytes past a row's 640 pixels.
TEST(Sweep, WritesExactlyTheFittedAreaInEveryLayout) {
    const std::tuple<int, long> layouts[] = {
        {3, 3L * kScreenWidth}, {4, 4L * kScreenWidth}, {3, 3L * kScreenWidth + 64},
        {4, 4L * kScreenWidth + 256}};
    g_fixed_result = kMaxIterations - 2;  // low byte 254: colour 254, 224, 15
    for (const auto& [bpp, pitch] : layouts) {
        for (const Fit& fit : kFits) {
            TestSurface s = MakeSurface(bpp, pitch, 0xA5);
            LockForSweep(s);
            SweepRegion<FixedKernel>(fit.region.x0, fit.region.x1, fit.region.y0, fit.region.y1,
                                     kMaxIterations);
            std::vector<unsigned char> expected(s.bytes.size(), 0xA5);
            for (int col = 0; col < fit.columns; ++col) {
                for (int row = 0; row < fit.rows; ++row) {
                    const size_t at = static_cast<size_t>(row * pitch + col * bpp);
                    expected[at] = 254;
                    expected[at + 1] = 224;
                    expected[at + 2] = 15;
                }
            }
            EXPECT_TRUE(s.bytes == expected)
                << fit.name << " at " << bpp << " bytes per pixel, pitch " << pitch;
        }
    }
}

TEST(Sweep, ColourComesFromTheLowByteOfTheResult) {
    const struct {
        int32_t result;
        unsigned char b0, b1, b2;
    } cases[] = {{kMaxIterations - 2, 254, 224, 15}, {kMaxIterations - 1, 255, 240, 15},
                 {0, 0, 0, 0},   {256, 0, 0, 0}, {17, 17, 16, 1}, {0x1F3, 0xF3, 0x30, 0x0F}};
    for (const auto& c : cases) {
        TestSurface s = MakeSurface(4, 4L * kScreenWidth, 0xA5);
        LockForSweep(s);
        g_fixed_result = c.result;
        SweepRegion<FixedKernel>(kRegionWhole.x0, kRegionWhole.x1, kRegionWhole.y0,
                                 kRegionWhole.y1, kMaxIterations);
        const unsigned char* p = PixelAt(s, 599, 479);
        EXPECT_EQ(p[0], c.b0) << c.result;
        EXPECT_EQ(p[1], c.b1) << c.result;
        EXPECT_EQ(p[2], c.b2) << c.result;
        EXPECT_EQ(p[3], 0xA5) << c.result;
    }
}

}  // namespace
