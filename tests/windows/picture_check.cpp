// Runs on 32-bit Windows (here under Wine): the i386 forms of the x87 assembly kernels,
// and the sweep's fitting and point arithmetic compiled for the x87 unit, draw the
// reference pictures byte for byte; the portable forms and the 3DNow! models compiled for
// the x87 unit draw theirs too. The kernels leave the x87 stack empty and the control
// word as the program set it.
#include <cstdint>
#include <cstdio>

#include "reference_pictures.h"
#include "surface.h"
#include "x87_control.h"

namespace {

int g_failures = 0;
int g_checks = 0;

void Check(bool ok, const char* what) {
    ++g_checks;
    if (!ok) ++g_failures;
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
}

// The x87 tag word: 0xFFFF when all eight registers are empty.
uint16_t X87TagWord() {
    struct {
        uint16_t control, unused0, status, unused1, tag, rest[9];
    } env;
    __asm__ __volatile__("fnstenv %0" : "=m"(env));
    // fnstenv masks all exceptions as a side effect; put the control word back.
    X87SetControlWord(env.control);
    return env.tag;
}

template <EscapeKernel Kernel>
void CheckPicture(const char* name, const Region& region, uint64_t expected) {
    const uint64_t hash = PictureHash(DrawPicture<Kernel>(region));
    char what[128];
    std::snprintf(what, sizeof what, "%s: picture hash %016llx, reference %016llx", name,
                  static_cast<unsigned long long>(hash),
                  static_cast<unsigned long long>(expected));
    Check(hash == expected, what);
    std::snprintf(what, sizeof what, "%s: x87 stack empty afterwards (tag word %04x)", name,
                  X87TagWord());
    Check(X87TagWord() == 0xFFFF, what);
}

struct KernelCase {
    const char* name;
    EscapeKernelPtr kernel;
};

}  // namespace

int main() {
    // 53-bit precision, as the programs' start-up sets it.
    X87SetDoublePrecision();
    const uint16_t start_word = X87ControlWord();

    CheckPicture<KernelX87A>("KernelX87A detail", kRegionDetail, kHashX87ADetail);
    CheckPicture<KernelX87A>("KernelX87A whole", kRegionWhole, kHashX87AWhole);
    CheckPicture<KernelX87B>("KernelX87B detail", kRegionDetail, kHashX87BDetail);
    CheckPicture<KernelX87B>("KernelX87B whole", kRegionWhole, kHashX87BWhole);
    CheckPicture<KernelX87APortable>("KernelX87APortable whole", kRegionWhole, kHashX87AWhole);
    CheckPicture<KernelX87BPortable>("KernelX87BPortable detail", kRegionDetail, kHashX87BDetail);
    CheckPicture<Kernel3DNowScalarModel>("Kernel3DNowScalarModel whole", kRegionWhole,
                                         kHash3DNowScalarWhole);
    CheckPicture<Kernel3DNowPackedModel>("Kernel3DNowPackedModel detail", kRegionDetail,
                                         kHash3DNowPackedDetail);

    // The argument passing of the i386 forms: points whose results pin x, y and max_iter.
    const struct {
        float x, y;
        int32_t max_iter, expected;
    } points[] = {
        {0.0f, 0.0f, kMaxIterations, 0},
        {kRegionWhole.x0, kRegionWhole.y1, kMaxIterations, kMaxIterations - 2},
        {2.0f, 0.0001f, kMaxIterations, kMaxIterations - 3},
        {0.0f, 2.0f, kMaxIterations, kMaxIterations - 2},
        {0.0f, -2.5f, 2, 1},
        {3.0f, 0.0f, 100000, 99999},
    };
    const KernelCase kernels[] = {{"KernelX87A", KernelX87A}, {"KernelX87B", KernelX87B}};
    for (const KernelCase& k : kernels) {
        for (const auto& p : points) {
            const int32_t result = k.kernel(p.x, p.y, p.max_iter);
            char what[128];
            std::snprintf(what, sizeof what, "%s(%g, %g, %ld) = %ld, expected %ld", k.name,
                          static_cast<double>(p.x), static_cast<double>(p.y),
                          static_cast<long>(p.max_iter), static_cast<long>(result),
                          static_cast<long>(p.expected));
            Check(result == p.expected, what);
        }
    }

    char what[96];
    std::snprintf(what, sizeof what, "control word unchanged by the kernels (%04x, at start %04x)",
                  X87ControlWord(), start_word);
    Check(X87ControlWord() == start_word, what);

    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    return g_failures == 0 ? 0 : 1;
}
