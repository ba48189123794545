/* Kernel3DNowPacked: escape-time kernel on the 3DNow! unit, binary32 arithmetic, complex
   values as lane pairs (real part in lane 0, imaginary part in lane 1).

     new zr = (zr^2 - zi^2) - x
     new zi = (zr*zi + zr*zi) - y

   One PFMUL squares both parts, one PFACC gives m = zr^2 + zi^2 and zr^2 - zi^2 together
   (zi^2's sign flipped by an integer XOR with a mask built in a register), and one PFSUB
   subtracts c from both parts. FEMMS on entry and before the return: the 3DNow! registers
   are the x87 registers, so the kernel is entered with an empty x87 stack and leaves it
   empty (every tag empty) for the caller's x87 code. Nothing inside the loop touches
   memory; m reaches the escape test through edx with MOVD.
   The comment after each 3DNow! instruction is the register it writes as (lane 0, lane 1).
   Between passes: mm0 = c = (x, y), mm1 = z = (zr, zi), mm2 = mask = (0, -0.0),
   mm3 = working copy of the mask. mm5's lane 0 is whatever the register held on entry
   ("?"); it is multiplied and doubled along with lane 1 but never reaches a result.

   eax  x's bit pattern, then the result
   ecx  budget
   edx  y's bit pattern, then m_prev, the bit pattern of the previous pass's m */

#include "asm_macros.h"

    .intel_syntax noprefix
    .text

ASM_FUNCTION(Kernel3DNowPacked)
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

ASM_BODY(Kernel3DNowPacked_Body)
    movd    mm0, edx                /* mm0 = (y, 0)                         */
    psllq   mm0, 32                 /* mm0 = (0, y)                         */
    movd    mm1, eax                /* mm1 = (x, 0)                         */
    por     mm0, mm1                /* mm0 = c = (x, y)                     */
    movq    mm1, mm0                /* mm1 = z = (x, y)                     */
    mov     edx, 0x40800000         /* m_prev = 4.0: never escapes          */
    movd    mm2, edx                /* mm2 = (0x40800000, 0)                */
    psllq   mm2, 40                 /* mm2 = mask = (0, 0x80000000)         */
    movq    mm3, mm2                /* mm3 = (0, 0x80000000)                */

Kernel3DNowPacked_Loop:             /* one pass */
    cmp     edx, 0x40800000         /* previous m above 4.0?                */
    movq    mm4, mm1                /* mm4 = (zr, zi)                       */
    pfmul   mm1, mm1                /* mm1 = sq = (zr2, zi2)                */
    ja      2f                      /* escaped: leave with the budget       */
    punpckldq mm5, mm4              /* mm5 = (?, zr)                        */
    pxor    mm3, mm1                /* mm3 = (zr2, -zi2)                    */
    pfmul   mm5, mm4                /* mm5 = (?, zr*zi)                     */
    pfacc   mm1, mm3                /* mm1 = (m, zr2-zi2)                   */
    dec     ecx                     /* budget - 1; zero ends the loop       */
    movd    edx, mm1                /* m_prev = m's bit pattern             */
    pfadd   mm5, mm5                /* mm5 = (?, 2zrzi)                     */
    punpckhdq mm1, mm5              /* mm1 = (zr2-zi2, 2zrzi)               */
    movq    mm3, mm2                /* mm3 = (0, 0x80000000)                */
    pfsub   mm1, mm0                /* mm1 = z' = (zr2-zi2-x, 2zrzi-y)      */
    jnz     Kernel3DNowPacked_Loop  /* budget left: next pass               */

    xor     eax, eax                /* budget spent: no escape              */
    femms                           /* x87 tags all empty again             */
    ret
2:  mov     eax, ecx                /* escaped: the budget left             */
    femms                           /* x87 tags all empty again             */
    ret
ASM_FUNCTION_SIZE(Kernel3DNowPacked)

#if defined(__ELF__)
    .section .note.GNU-stack, "", @progbits
#endif
