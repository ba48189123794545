// The static 32-bit Linux bench-suite's pieces of the C++ library beyond those it shares
// with the Windows one (platform/cxx_runtime/): the end for a failure, and steady_clock,
// which libstdc++ compiles for glibc.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "cxx_runtime.h"

void CxxRuntimeFail(const char* what) {
    const char prefix[] = "bench-suite: ";
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = write(STDERR_FILENO, what, std::strlen(what));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(3);
}

namespace std {
namespace chrono {
inline namespace _V2 {
// The system's monotonic clock, as libstdc++ reads it.
steady_clock::time_point steady_clock::now() noexcept {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return time_point(duration(chrono::seconds(t.tv_sec) + chrono::nanoseconds(t.tv_nsec)));
}
}  // namespace _V2
}  // namespace chrono
}  // namespace std
