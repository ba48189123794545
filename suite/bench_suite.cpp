// bench-suite: draws both regions with the x87 kernels into memory and prints the time
// of each render.
#include <chrono>
#include <cstdio>
#include <vector>

#include "region.h"
#include "sweep.h"
#include "x87_control.h"

template <EscapeKernel Kernel>
static double TimeRender(const Region& r) {
    std::vector<unsigned char> surface(4u * kScreenWidth * kScreenHeight);
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = surface.data();
    g_ddsd.lPitch = 4 * kScreenWidth;
    g_is24bpp = 0;
    const auto t0 = std::chrono::steady_clock::now();
    SweepRegion<Kernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

int main() {
    X87SetDoublePrecision();
    std::printf("%-20s %10s\n", "program", "seconds");
    std::printf("%-20s %10.3f\n", "bench-x87a-detail", TimeRender<KernelX87A>(kRegionDetail));
    std::printf("%-20s %10.3f\n", "bench-x87a-whole", TimeRender<KernelX87A>(kRegionWhole));
    std::printf("%-20s %10.3f\n", "bench-x87b-detail", TimeRender<KernelX87B>(kRegionDetail));
    std::printf("%-20s %10.3f\n", "bench-x87b-whole", TimeRender<KernelX87B>(kRegionWhole));
    return 0;
}
