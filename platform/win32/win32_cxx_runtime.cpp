// The few compiled parts of the C++ library that the Windows bench-suite needs, compiled
// here for the Pentium. libstdc++'s own copies are built for newer processors (they use
// conditional moves) and would bring the exception machinery with them; the suite is
// compiled without exceptions and linked without libstdc++, so any further piece of the
// library it started to need would fail the link instead of slipping in.
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

// std::string, instantiated here rather than taken from libstdc++.
template class std::basic_string<char>;

namespace {

// Out of memory, or a misuse of a container that the library would report by throwing.
[[noreturn]] void Fail(const char* what) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    const char prefix[] = "bench-suite: ";
    if (handle != NULL && handle != INVALID_HANDLE_VALUE) {
        WriteFile(handle, prefix, sizeof prefix - 1, &written, NULL);
        WriteFile(handle, what, static_cast<DWORD>(std::char_traits<char>::length(what)),
                  &written, NULL);
        WriteFile(handle, "\r\n", 2, &written, NULL);
    }
    ExitProcess(3);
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

// What the library's headers call where they would throw.
namespace std {
void __throw_bad_alloc() { Fail("out of memory"); }
void __throw_bad_array_new_length() { Fail("out of memory"); }
void __throw_length_error(const char* what) { Fail(what); }
void __throw_logic_error(const char* what) { Fail(what); }
void __throw_out_of_range(const char* what) { Fail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { Fail(what); }
}  // namespace std
