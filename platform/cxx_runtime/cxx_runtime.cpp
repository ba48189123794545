// What the two builds without libstdc++ share: std::string, the allocation operators and
// the calls the library's headers make where they would throw.
#include "cxx_runtime.h"

#include <cstdlib>
#include <new>
#include <string>

// std::string, instantiated here rather than taken from libstdc++.
template class std::basic_string<char>;

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) CxxRuntimeFail("out of memory");
    return p;
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace std {
void __throw_bad_alloc() { CxxRuntimeFail("out of memory"); }
void __throw_bad_array_new_length() { CxxRuntimeFail("out of memory"); }
void __throw_length_error(const char* what) { CxxRuntimeFail(what); }
void __throw_logic_error(const char* what) { CxxRuntimeFail(what); }
void __throw_out_of_range(const char* what) { CxxRuntimeFail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { CxxRuntimeFail(what); }
}  // namespace std
