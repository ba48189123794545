// The few compiled parts of the C++ library that bench-suite needs where it is linked
// without libstdc++ (32-bit Windows, and the static 32-bit Linux build on musl), compiled
// for the Pentium. libstdc++'s own copies are built for newer processors (they use
// conditional moves) and bring the exception machinery with them; the suite is compiled
// without exceptions, so any further piece of the library it started to need would fail
// the link instead of slipping in.
#pragma once

// Out of memory, or a misuse of a container that the library would report by throwing:
// writes "bench-suite: WHAT" on standard error and ends the process with exit code 3, as
// for any other lack of memory. Each system defines it.
[[noreturn]] void CxxRuntimeFail(const char* what);
