# Cross build of a statically linked bench-suite for 32-bit x86 Linux on a Pentium or a
# K6-2: Debian's i686 cross compiler (g++-i686-linux-gnu) with musl's i386 C library
# (musl-dev:i386) in place of glibc. Nothing is taken from the system when it runs.
#
# musl's libc.a is built without conditional moves or SSE; the compiled parts of libstdc++
# are built for glibc and the i686, so the suite is linked without them and brings the few
# pieces it needs itself (platform/musl/), as the Windows suite does.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i586)

set(BENCH_STATIC_MUSL ON)
set(BENCH_MUSL_INCLUDE /usr/include/i386-linux-musl)
set(BENCH_MUSL_LIB /usr/lib/i386-linux-musl)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_ASM_COMPILER i686-linux-gnu-gcc)
set(CMAKE_AR i686-linux-gnu-ar CACHE FILEPATH "")
set(CMAKE_RANLIB i686-linux-gnu-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP i686-linux-gnu-strip CACHE FILEPATH "")

# Headers: libstdc++'s (header-only parts only), the compiler's own, then musl's instead
# of glibc's. musl-gcc.specs makes the driver link musl's start files and libc.a.
execute_process(COMMAND i686-linux-gnu-g++ -print-file-name=include
                OUTPUT_VARIABLE _gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND i686-linux-gnu-g++ -dumpversion
                OUTPUT_VARIABLE _gcc_major OUTPUT_STRIP_TRAILING_WHITESPACE)
set(_cxx_include /usr/i686-linux-gnu/include/c++/${_gcc_major})
set(_includes "-nostdinc -isystem ${_gcc_include} -isystem ${BENCH_MUSL_INCLUDE}")
set(_cxx_includes "-nostdinc -isystem ${_cxx_include} -isystem ${_cxx_include}/i686-linux-gnu \
-isystem ${_gcc_include} -isystem ${BENCH_MUSL_INCLUDE} \
-include ${CMAKE_CURRENT_LIST_DIR}/../platform/musl/glibc_names.h")

# The Pentium's instructions only (no CMOV, no MMX, no SSE); the 3DNow! kernels are
# written by hand behind the processor probe.
set(_arch "-march=pentium -mtune=pentium -mfpmath=387 -mno-mmx -mno-sse -fno-pie")
set(CMAKE_C_FLAGS_INIT "${_arch} ${_includes}")
set(CMAKE_CXX_FLAGS_INIT "${_arch} ${_cxx_includes} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-march=pentium")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -no-pie -nodefaultlibs -specs=${BENCH_MUSL_LIB}/musl-gcc.specs")
set(CMAKE_C_STANDARD_LIBRARIES "-lc -lgcc" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lc -lgcc" CACHE STRING "")
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH ${BENCH_MUSL_LIB})
