// The real sampler: draws with the sweep the programs time into an in-memory 640 x 480 x
// 32-bit surface, times each render with the clock, the time-stamp counter and the thread's
// processor time, and reads the core clock from the chain of dependent adds around it.
// Compiled with the kernels, outside the suite's library.
#include <algorithm>
#include <cstring>
#include <vector>

#include "timed_sampler.h"

#include "add_chain.h"
#include "catalogue.h"
#include "core_clock.h"
#include "null_kernel.h"
#include "passes.h"
#include "sweep.h"
#include "system.h"
#include "tsc.h"

namespace {

// The surface every render draws into, described to the sweep as a frame lock would:
// 32 bits per pixel, rows exactly 640 pixels apart. Cleared to black before each render.
std::vector<unsigned char> g_surface(4u * kScreenWidth * kScreenHeight);

void ClearAndLockSurface() {
    std::memset(g_surface.data(), 0, g_surface.size());
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = g_surface.data();
    g_ddsd.lPitch = 4 * kScreenWidth;
    g_is24bpp = 0;
}

// The first three bytes of every pixel: what a 32-bit display shows.
void CopySurface(Picture* picture) {
    picture->resize(kPictureBytes);
    for (size_t p = 0, q = 0; q < kPictureBytes; p += 4, q += 3) {
        std::memcpy(&(*picture)[q], &g_surface[p], 3);
    }
}

// One timed render. The counter is read inside the clock's interval, right next to the
// sweep.
template <EscapeKernel Kernel>
Sample TimedSweep(const Region& r) {
    ClearAndLockSurface();
    const double p0 = ThreadProcessorSeconds();
    const double t0 = ClockSeconds();
    const uint64_t c0 = ReadTsc();
    SweepRegion<Kernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    const uint64_t c1 = ReadTsc();
    const double t1 = ClockSeconds();
    const double p1 = ThreadProcessorSeconds();
    Sample s;
    s.seconds = t1 - t0;
    s.ticks = static_cast<double>(c1 - c0);
    s.processor_seconds = p0 >= 0 && p1 >= 0 ? p1 - p0 : -1;
    return s;
}

// The kernel with the passes it made added up over the picture.
int64_t g_passes;
template <EscapeKernel Kernel>
int32_t CountingKernel(float x, float y, int32_t max_iter) {
    const int32_t result = Kernel(x, y, max_iter);
    g_passes += PassesFromResult(result, max_iter);
    return result;
}

template <EscapeKernel Reference>
int64_t ReferenceSweep(const Region& r) {
    ClearAndLockSurface();
    g_passes = 0;
    SweepRegion<CountingKernel<Reference>>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    return g_passes;
}

// The kernel itself with its passes added up, timed: the renders of a run without
// references, where no reference gives the iteration count.
template <EscapeKernel Kernel>
Sample CountedSweep(const Region& r) {
    g_passes = 0;
    Sample s = TimedSweep<CountingKernel<Kernel>>(r);
    s.passes = g_passes;
    return s;
}

struct KernelCode {
    Sample (*timed)(const Region&);  // null when the kernel is not built into this program
    int64_t (*reference)(const Region&);
    Sample (*counted)(const Region&);
};

const KernelCode kKernelCode[kKernelCount] = {
    {TimedSweep<KernelX87A>, ReferenceSweep<KernelX87APortable>, CountedSweep<KernelX87A>},
    {TimedSweep<KernelX87B>, ReferenceSweep<KernelX87BPortable>, CountedSweep<KernelX87B>},
#if defined(BENCH_HAS_3DNOW_KERNELS)
    {TimedSweep<Kernel3DNowScalar>, ReferenceSweep<Kernel3DNowScalarModel>,
     CountedSweep<Kernel3DNowScalar>},
    {TimedSweep<Kernel3DNowPacked>, ReferenceSweep<Kernel3DNowPackedModel>,
     CountedSweep<Kernel3DNowPacked>},
#else
    {nullptr, ReferenceSweep<Kernel3DNowScalarModel>, nullptr},
    {nullptr, ReferenceSweep<Kernel3DNowPackedModel>, nullptr},
#endif
};

// The core clock reference: the chain of dependent adds, calibrated once to take about
// kChainSeconds, read just before and just after every timed render. 0 blocks: no chain.
uint32_t g_chain_blocks = 0;
double g_cycles_per_add = 1;

// The fastest chain of a reading, as seconds: kChainTries of them, then more until the two
// fastest agree (ChainReadingSettled), kChainMostTries at most.
double FastestChainSeconds() {
    std::vector<double> seconds;
    while (static_cast<int>(seconds.size()) < kChainMostTries) {
        const double t0 = ClockSeconds();
        RunAddChain(g_chain_blocks);
        seconds.push_back(ClockSeconds() - t0);
        if (static_cast<int>(seconds.size()) >= kChainTries && ChainReadingSettled(seconds)) break;
    }
    return *std::min_element(seconds.begin(), seconds.end());
}

// The core clock now, in Hz; 0 without the chain.
double ReadCoreHz() {
    if (g_chain_blocks == 0) return 0;
    return ChainHz(static_cast<double>(g_chain_blocks) * kAddChainBlockAdds, g_cycles_per_add,
                   FastestChainSeconds());
}

// Finds the chain's length: from a short chain upwards until one is long enough against
// the clock's step to scale from.
void CalibrateChain(void*, Machine* machine) {
    if (!machine->has_chain) return;
    g_cycles_per_add = machine->core_clock.cycles_per_add;
    g_chain_blocks = 64;
    double seconds = FastestChainSeconds();
    while (seconds < kChainSeconds / 4 && g_chain_blocks < (1u << 22)) {
        g_chain_blocks *= 4;
        seconds = FastestChainSeconds();
    }
    g_chain_blocks = ChainBlocksFor(g_chain_blocks, seconds);
    machine->core_clock.chain_adds = static_cast<int64_t>(g_chain_blocks) * kAddChainBlockAdds;
}

bool Built(void*, int kernel) { return kKernelCode[kernel].timed != nullptr; }

int64_t Reference(void*, int kernel, int region, Picture* picture) {
    const int64_t passes = kKernelCode[kernel].reference(kRegionNames[region].region);
    CopySurface(picture);
    return passes;
}

Sample Render(void*, int kernel, int region, bool counted, bool clocked, Picture* picture) {
    const Region& r = kRegionNames[region].region;
    const double hz_before = clocked ? ReadCoreHz() : 0;
    Sample s = counted ? kKernelCode[kernel].counted(r) : kKernelCode[kernel].timed(r);
    s.hz_after = clocked ? ReadCoreHz() : 0;
    s.hz_before = hz_before;
    CopySurface(picture);
    return s;
}

double EmptySweep(void*, int region) {
    return TimedSweep<KernelNothing>(kRegionNames[region].region).seconds;
}

// The system's clock and Ctrl-C, as the sampler's functions take them.
double Clock(void*) { return ClockSeconds(); }
bool Interrupted(void*) { return InterruptRequested(); }

}  // namespace

Sampler TimedSampler() {
    Sampler s;
    s.context = nullptr;  // everything it keeps is this file's own
    s.prepare = CalibrateChain;
    s.built = Built;
    s.reference = Reference;
    s.render = Render;
    s.empty_sweep = EmptySweep;
    s.clock = Clock;
    s.interrupted = Interrupted;
    return s;
}
