/* Included before every C++ source of the statically linked suite. libstdc++'s headers
   were configured for glibc: they ask for its version with __GLIBC_PREREQ and name the
   locale type by glibc's internal name. musl has neither; these give them. Answering
   "older than any version asked for" keeps the headers to what every C library has. */
#ifndef BENCH_MUSL_GLIBC_NAMES_H
#define BENCH_MUSL_GLIBC_NAMES_H
#include <locale.h>
#define __GLIBC_PREREQ(major, minor) 0
typedef locale_t __locale_t;
#endif
