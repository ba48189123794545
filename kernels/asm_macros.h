/* Shared by the kernels' assembly sources: symbol names and the section set-up for the
   object formats the project builds (ELF on Linux, PE/COFF on 32-bit Windows). */
#ifndef KERNELS_ASM_MACROS_H
#define KERNELS_ASM_MACROS_H

/* 32-bit Windows decorates C symbols with a leading underscore. */
#if defined(_WIN32) && defined(__i386__)
#define ASM_SYM(name) _##name
#else
#define ASM_SYM(name) name
#endif

#if defined(__ELF__)
#define ASM_FUNCTION_TYPE(name) .type ASM_SYM(name), @function
#define ASM_FUNCTION_SIZE(name) .size ASM_SYM(name), . - ASM_SYM(name)
#else
#define ASM_FUNCTION_TYPE(name)
#define ASM_FUNCTION_SIZE(name)
#endif

/* Starts an exported function on a 16-byte boundary. */
#define ASM_FUNCTION(name) \
    .globl ASM_SYM(name);  \
    ASM_FUNCTION_TYPE(name); \
    .p2align 4;            \
    ASM_SYM(name):

/* Ends the prologue: filler up to the next 16-byte boundary, then a global label on the
   first instruction of the body, which the tests use to check the alignment. */
#define ASM_BODY(name)     \
    .p2align 4;            \
    .globl ASM_SYM(name);  \
    ASM_SYM(name):

#endif
