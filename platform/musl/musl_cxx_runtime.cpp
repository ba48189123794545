// The few compiled parts of the C++ library that the statically linked bench-suite needs,
// compiled here for the Pentium. libstdc++'s own copies are built for glibc and the i686
// (they use conditional moves) and bring the exception machinery with them; the suite is
// compiled without exceptions and linked without libstdc++.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// std::string, instantiated here rather than taken from libstdc++.
template class std::basic_string<char>;

namespace {

// Out of memory, or a misuse of a container that the library would report by throwing:
// the reason on standard error and exit code 3, as for any other lack of memory.
[[noreturn]] void Fail(const char* what) {
    const char prefix[] = "bench-suite: ";
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = write(STDERR_FILENO, what, std::strlen(what));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(3);
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) Fail("out of memory");
    return p;
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace std {
// What the library's headers call where they would throw.
void __throw_bad_alloc() { Fail("out of memory"); }
void __throw_bad_array_new_length() { Fail("out of memory"); }
void __throw_length_error(const char* what) { Fail(what); }
void __throw_logic_error(const char* what) { Fail(what); }
void __throw_out_of_range(const char* what) { Fail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { Fail(what); }

// steady_clock: the system's monotonic clock, as libstdc++ reads it.
namespace chrono {
inline namespace _V2 {
steady_clock::time_point steady_clock::now() noexcept {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return time_point(duration(chrono::seconds(t.tv_sec) + chrono::nanoseconds(t.tv_nsec)));
}
}  // namespace _V2
}  // namespace chrono
}  // namespace std
