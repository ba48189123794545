/* A small freestanding 32-bit program for the instruction check's own test: the larger of
   two integers and of two doubles (a conditional move and an x87 comparison into EFLAGS
   where the processor has them) and double arithmetic (SSE2 registers when compiled for
   them). Built with different -march options, it must pass or fail the check as the
   options say. */
volatile int g_values[2] = {3, 9};
volatile double g_scales[2] = {1.5, 0.5};

__attribute__((noinline)) int Larger(int a, int b) { return a > b ? a : b; }
__attribute__((noinline)) double LargerDouble(double a, double b) { return a > b ? a : b; }

int main(void) {
    const int larger = Larger(g_values[0], g_values[1]);
    return (int)(larger * LargerDouble(g_scales[0], g_scales[1])) & 0x7f;
}

void _start(void) {
    const int status = main();
    __asm__ __volatile__("int $0x80" : : "a"(1), "b"(status));
    for (;;) {
    }
}
