#include "x87_control.h"

uint16_t X87ControlWord() {
#if defined(__i386__) || defined(__x86_64__)
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0;
#endif
}

void X87SetControlWord(uint16_t word) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
    (void)word;
#endif
}

void X87SetDoublePrecision() {
#if defined(__i386__) || defined(__x86_64__)
    const uint16_t word = X87ControlWord();
    X87SetControlWord(static_cast<uint16_t>((word & ~kX87PrecisionMask) | kX87Precision53));
#endif
}
