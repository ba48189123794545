// The saved result that --compare reads: each input is written to a file and given to
// LoadBaseline, which reads it with the bounded reader and checks it. Whatever the bytes,
// the call returns "" or a message, and an accepted base is one the comparison can use.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue.h"
#include "result_file.h"

// The input lives in a file in memory (a disk file would be flushed on every rewrite);
// LoadBaseline opens it by name, as it opens any file, through /proc/self/fd.
static int g_file = -1;
static std::string g_path;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = memfd_create("result.json", 0);
    if (g_file < 0) std::abort();
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0) std::abort();
    if (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    // Every program name, so that any entry the input names may be matched.
    std::vector<std::string> programs;
    for (int k = 0; k < kKernelCount; ++k) {
        for (int g = 0; g < kRegionCount; ++g) programs.push_back(ProgramName(k, g));
    }
    Baseline base;
    const std::string error = LoadBaseline(g_path, programs, &base);
    if (error.empty()) {
        // What the comparison relies on: a positive count and seconds in order.
        for (const BaseProgram& p : base.programs) {
            if (p.iterations <= 0 || !(p.min > 0) || p.min > p.median || p.median > p.max ||
                !std::isfinite(p.max))
                std::abort();
        }
    }
    return 0;
}
