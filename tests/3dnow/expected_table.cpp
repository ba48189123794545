// Writes the table the 32-bit kernel check compares against: points around both regions
// and a few edge cases, each with the budget and the results of the two binary32 models.
// Output: a C header, on standard output.
#include <cstdio>
#include <random>
#include <vector>

#include "escape_kernel.h"
#include "region.h"

int main() {
    struct Point {
        float x, y;
        int32_t max_iter;
    };
    std::vector<Point> points = {
        {0.0f, 0.0f, kMaxIterations},       {-0.9f, 1.2f, kMaxIterations},
        {2.0f, 0.0001f, kMaxIterations},    {2.0f, 0.0f, kMaxIterations},
        {0.0f, 2.0f, kMaxIterations},       {-2.0f, 0.0f, kMaxIterations},
        {0.6f, 0.4f, kMaxIterations},       {3.0f, 3.0f, 1},
        {0.6f, 0.4f, 1},                    {0.0f, -2.5f, 2},
    };
    std::mt19937 rng(11);
    for (const Region* r : {&kRegionDetail, &kRegionWhole}) {
        const float w = r->x1 - r->x0, h = r->y1 - r->y0;
        std::uniform_real_distribution<float> ux(r->x0 - w / 2, r->x1 + w / 2);
        std::uniform_real_distribution<float> uy(r->y0 - h / 2, r->y1 + h / 2);
        for (int i = 0; i < 1500; ++i) points.push_back({ux(rng), uy(rng), kMaxIterations});
    }
    std::printf("static const struct Expected { float x, y; int max_iter, scalar, packed; } "
                "kExpected[] = {\n");
    for (const Point& p : points) {
        std::printf("    {%a, %a, %d, %d, %d},\n", static_cast<double>(p.x),
                    static_cast<double>(p.y), p.max_iter,
                    Kernel3DNowScalarModel(p.x, p.y, p.max_iter),
                    Kernel3DNowPackedModel(p.x, p.y, p.max_iter));
    }
    std::printf("};\n");
    return 0;
}
