# Cross build for 32-bit x86 Linux with Debian's i686 cross compiler (package
# g++-i686-linux-gnu) against the i386 forms of the libraries (multiarch: libsdl2-dev:i386
# and the others of `scripts/install-deps.sh linux-i686`).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(BENCH_LINUX_I686_PREFIX i686-linux-gnu)
set(CMAKE_C_COMPILER ${BENCH_LINUX_I686_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BENCH_LINUX_I686_PREFIX}-g++)
set(CMAKE_ASM_COMPILER ${BENCH_LINUX_I686_PREFIX}-gcc)
set(CMAKE_AR ${BENCH_LINUX_I686_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${BENCH_LINUX_I686_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${BENCH_LINUX_I686_PREFIX}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${BENCH_LINUX_I686_PREFIX}-objdump CACHE FILEPATH "")
# The i386 libraries' .pc files, not the build machine's.
set(PKG_CONFIG_EXECUTABLE ${BENCH_LINUX_I686_PREFIX}-pkg-config CACHE FILEPATH "")

# Multiarch: the i386 libraries sit in /usr/lib/i386-linux-gnu beside the build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Debian's i386 packages need an i686; our own code asks for nothing more: the P6's
# integer and x87 instructions (CMOV, FCMOV, FCOMI), no MMX and no SSE, so that a K7
# Athlon without SSE runs it. The only newer instructions are those of the 3DNow!
# kernels, written by hand behind the processor probe.
set(CMAKE_C_FLAGS_INIT "-march=i686 -mtune=generic -mfpmath=387 -mno-mmx -mno-sse")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mtune=generic -mfpmath=387 -mno-mmx -mno-sse")
set(CMAKE_ASM_FLAGS_INIT "-march=i686")

# The build has tests of its own (tests/linux-i686).
set(BENCH_LINUX_I686 ON)

# The x86-64 Linux kernel runs i386 programs itself: what the build runs (the suite for
# its manual page) runs on the build machine.
set(BENCH_TARGET_RUNS_HERE ON)
