/* The 32-bit (cdecl) forms of the 3DNow! kernels against their models' results, run on an
   emulated 32-bit processor with 3DNow!. Freestanding: no C library, Linux system calls
   only, so that it builds without 32-bit libraries. Exit status: 0 when every result
   matches and the x87 unit is empty after every call, else the number of faults (at
   most 100). */
#include "expected_table.h"

int Kernel3DNowScalar(float x, float y, int max_iter);
int Kernel3DNowPacked(float x, float y, int max_iter);

static void Write(const char* text, int length) {
    int ignored;
    __asm__ __volatile__("int $0x80" : "=a"(ignored) : "a"(4), "b"(1), "c"(text), "d"(length) : "memory");
}

static void WriteNumber(const char* label, int value) {
    char text[48];
    int n = 0, digits = 0;
    char reversed[12];
    while (*label) text[n++] = *label++;
    do {
        reversed[digits++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (digits > 0) text[n++] = reversed[--digits];
    text[n++] = '\n';
    Write(text, n);
}

static void Exit(int status) {
    __asm__ __volatile__("int $0x80" : : "a"(1), "b"(status));
    for (;;) {
    }
}

/* The x87 tag word: 0xFFFF when every register is empty. */
static unsigned short X87Tag(void) {
    unsigned short env[14];
    __asm__ __volatile__("fnstenv %0\n\tfldenv %0" : "=m"(env));
    return env[4];
}

void _start(void) {
    int faults = 0, escaped = 0;
    const int count = (int)(sizeof kExpected / sizeof kExpected[0]);
    for (int i = 0; i < count; ++i) {
        const struct Expected* e = &kExpected[i];
        faults += Kernel3DNowScalar(e->x, e->y, e->max_iter) != e->scalar;
        faults += X87Tag() != 0xFFFF;
        faults += Kernel3DNowPacked(e->x, e->y, e->max_iter) != e->packed;
        faults += X87Tag() != 0xFFFF;
        escaped += e->scalar != 0;
    }
    WriteNumber("points: ", count);
    WriteNumber("escaping: ", escaped);
    WriteNumber("faults: ", faults);
    if (escaped < count / 4 || escaped == count) faults += 1; /* both exits exercised */
    Exit(faults > 100 ? 100 : faults);
}
