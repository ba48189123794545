/* Kernel3DNowScalar: escape-time kernel on the 3DNow! unit, binary32 arithmetic, one
   value per register in lane 0 (lane 1 is zero and ignored).

     new zr = (zr^2 - x) - zi^2
     new zi = (zi*zr + zi*zr) - y

   FEMMS on entry and before the return: the 3DNow! registers are the x87 registers, so
   the kernel is entered with an empty x87 stack and leaves it empty (every tag empty) for
   the caller's x87 code. Nothing inside the loop touches memory; m = zr^2 + zi^2 reaches
   the escape test through edx with MOVD.
   The comment after each 3DNow! instruction is the lane 0 contents of mm0..mm5 after it
   ("-" for a register that holds nothing of use).

   eax  x's bit pattern, then the result
   ecx  budget
   edx  y's bit pattern, then m_prev, the bit pattern of the previous pass's m */

#include "asm_macros.h"

    .intel_syntax noprefix
    .text

ASM_FUNCTION(Kernel3DNowScalar)
    femms                           /* mm0..mm7 free, x87 tags all empty    */
#if defined(__x86_64__)
    /* System V: x in xmm0, y in xmm1, max_iter in edi. */
    movd    eax, xmm0               /* x's bit pattern                      */
    movd    edx, xmm1               /* y's bit pattern                      */
    mov     ecx, edi                /* budget = max_iter                    */
#else
    /* cdecl: x, y, max_iter on the stack. */
    mov     eax, dword ptr [esp+4]  /* x's bit pattern                      */
    mov     edx, dword ptr [esp+8]  /* y's bit pattern                      */
    mov     ecx, dword ptr [esp+12] /* budget = max_iter                    */
#endif

ASM_BODY(Kernel3DNowScalar_Body)
    movd    mm0, eax                /* x | - | - | - | - | -                */
    movd    mm1, edx                /* x | y | - | - | - | -                */
    movq    mm2, mm0                /* x | y | zr | - | - | -               */
    movq    mm3, mm1                /* x | y | zr | zi | - | -              */
    mov     edx, 0x40800000         /* m_prev = 4.0: never escapes          */

Kernel3DNowScalar_Loop:             /* one pass; mm0..mm5: x y zr zi - -    */
    movq    mm4, mm2                /* x | y | zr | zi | zr | -             */
    pfmul   mm2, mm2                /* x | y | zr2 | zi | zr | -            */
    movq    mm5, mm3                /* x | y | zr2 | zi | zr | zi           */
    pfmul   mm3, mm4                /* x | y | zr2 | zizr | zr | zi         */
    cmp     edx, 0x40800000         /* previous m above 4.0?                */
    movq    mm4, mm2                /* x | y | zr2 | zizr | zr2 | zi        */
    pfsub   mm2, mm0                /* x | y | zr2-x | zizr | zr2 | zi      */
    pfmul   mm5, mm5                /* x | y | zr2-x | zizr | zr2 | zi2     */
    pfadd   mm3, mm3                /* x | y | zr2-x | 2zizr | zr2 | zi2    */
    ja      2f                      /* escaped: leave with the budget       */
    pfadd   mm4, mm5                /* x | y | zr2-x | 2zizr | m | zi2      */
    dec     ecx                     /* budget - 1; zero ends the loop       */
    pfsub   mm3, mm1                /* x | y | zr2-x | zi' | m | zi2        */
    movd    edx, mm4                /* m_prev = m's bit pattern             */
    pfsub   mm2, mm5                /* x | y | zr' | zi' | m | zi2          */
    jnz     Kernel3DNowScalar_Loop  /* budget left: next pass               */

    xor     eax, eax                /* budget spent: no escape              */
    femms                           /* x87 tags all empty again             */
    ret
2:  mov     eax, ecx                /* escaped: the budget left             */
    femms                           /* x87 tags all empty again             */
    ret
ASM_FUNCTION_SIZE(Kernel3DNowScalar)

#if defined(__ELF__)
    .section .note.GNU-stack, "", @progbits
#endif
