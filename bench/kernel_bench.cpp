// Kernel and render benchmarks.
//
// Kernel/<name>: one point inside the set (it never escapes), a long budget per call, so
// the figure is the cost of one pass of the loop: per_iteration.
// LatencyFloor/x87: a bare loop of the chain every pass must wait for (a multiply, an add
// and a subtract, each needing the previous result): the fastest a pass can be.
// LatencyFloor/x87+copy: the same chain with one FLD ST(i) copy on it, as in the kernels.
// Render/<kernel>/<region>: one whole picture into memory, as the programs time it;
// Render/Nothing/<region> is the same sweep with a kernel that does no work, which is the
// cost of the sweep and the pixel writes.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "region.h"
#include "sweep.h"
#include "x87_control.h"

namespace {

constexpr int32_t kLongBudget = 1 << 16;
// Top-left corner of the detail view: its orbit never escapes.
constexpr float kInsideX = 0x1.333334p-1f, kInsideY = 0x1.99999ap-2f;

void SetPerIterationCounter(benchmark::State& state, double iterations_per_call) {
    state.counters["per_iteration"] = benchmark::Counter(
        iterations_per_call,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Kernel(benchmark::State& state, EscapeKernelPtr kernel) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel(kInsideX, kInsideY, kLongBudget));
    }
    SetPerIterationCounter(state, kLongBudget);
}

#if defined(__i386__) || defined(__x86_64__)
// st: v | one | minus_one. v*1 + (-1) - (-1) stays v, so the values never drift into slow
// denormals or infinities.
void LatencyFloorX87(benchmark::State& state) {
    for (auto _ : state) {
        int32_t count = kLongBudget;
        __asm__ __volatile__(
            "fldz\n\t"                    // 0
            "fld1\n\t"                    // 1 | 0
            "fld1\n\t"                    // 1 | 1 | 0
            "fchs\n\t"                    // -1 | 1 | 0
            "fxch %%st(2)\n\t"            // 0 | 1 | -1
            "fadd %%st(1), %%st\n\t"      // v | one | -1
            "1:\n\t"
            "fmul %%st(1), %%st\n\t"      // v*one | one | -1
            "fadd %%st(2), %%st\n\t"      // v-1 | one | -1
            "fsub %%st(2), %%st\n\t"      // v | one | -1
            "decl %0\n\t"
            "jnz 1b\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            : "+r"(count)
            :
            : "cc", "st", "st(1)", "st(2)");
    }
    SetPerIterationCounter(state, kLongBudget);
}
BENCHMARK(LatencyFloorX87)->Name("LatencyFloor/x87");

// The same chain with the one register copy that the kernels' stack form puts on it (the
// copy of zi or zr that gets squared while the original is kept).
void LatencyFloorX87WithCopy(benchmark::State& state) {
    for (auto _ : state) {
        int32_t count = kLongBudget;
        __asm__ __volatile__(
            "fldz\n\t"                    // 0
            "fld1\n\t"                    // 1 | 0
            "fld1\n\t"                    // 1 | 1 | 0
            "fchs\n\t"                    // -1 | 1 | 0
            "fxch %%st(2)\n\t"            // 0 | 1 | -1
            "fadd %%st(1), %%st\n\t"      // v | one | -1
            "1:\n\t"
            "fld %%st(0)\n\t"             // v | v | one | -1
            "fmul %%st(2), %%st\n\t"      // v*one | v | one | -1
            "fadd %%st(3), %%st\n\t"      // v-1 | v | one | -1
            "fsub %%st(3), %%st\n\t"      // v | v | one | -1
            "fstp %%st(1)\n\t"            // v | one | -1
            "decl %0\n\t"
            "jnz 1b\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            : "+r"(count)
            :
            : "cc", "st", "st(1)", "st(2)", "st(3)");
    }
    SetPerIterationCounter(state, kLongBudget);
}
BENCHMARK(LatencyFloorX87WithCopy)->Name("LatencyFloor/x87+copy");
#endif

extern "C" int32_t NothingKernel(float, float, int32_t) { return 0; }

template <EscapeKernel K>
void Render(benchmark::State& state, Region r) {
    std::vector<unsigned char> surface(4u * kScreenWidth * kScreenHeight);
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = surface.data();
    g_ddsd.lPitch = 4 * kScreenWidth;
    g_is24bpp = 0;
    for (auto _ : state) {
        SweepRegion<K>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
        benchmark::ClobberMemory();
    }
}

struct Case {
    const char* name;
    EscapeKernelPtr kernel;
    void (*render)(benchmark::State&, Region);
};

const Case kCases[] = {
#if !defined(BENCH_PORTABLE_KERNELS)
    {"KernelX87A", KernelX87A, Render<KernelX87A>},
    {"KernelX87B", KernelX87B, Render<KernelX87B>},
#endif
    {"KernelX87APortable", KernelX87APortable, Render<KernelX87APortable>},
    {"KernelX87BPortable", KernelX87BPortable, Render<KernelX87BPortable>},
    {"Kernel3DNowScalarModel", Kernel3DNowScalarModel, Render<Kernel3DNowScalarModel>},
    {"Kernel3DNowPackedModel", Kernel3DNowPackedModel, Render<Kernel3DNowPackedModel>},
    {"Nothing", nullptr, Render<NothingKernel>},
};

void RegisterAll() {
    for (const Case& c : kCases) {
        if (c.kernel) {
            benchmark::RegisterBenchmark((std::string("Kernel/") + c.name).c_str(), Kernel, c.kernel);
        }
        for (const auto& [view, region] : {std::pair{"detail", kRegionDetail}, std::pair{"whole", kRegionWhole}}) {
            benchmark::RegisterBenchmark((std::string("Render/") + c.name + "/" + view).c_str(),
                                         c.render, region)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
