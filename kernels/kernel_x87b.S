/* KernelX87B: escape-time kernel on the x87 unit, binary64 arithmetic.

     new zr = (zr^2 - x) - zi^2
     new zi = (zr*zi + zr*zi) - y

   Entered with an empty x87 stack; uses seven registers of it and pops everything before
   it returns. Between passes the stack holds zi | zr | x | y (top first). m = zr^2 + zi^2
   is formed in a register and stored late to a 32-bit memory slot, which rounds it to
   single precision; the next pass reads the slot back as an integer and compares its bit
   pattern with 4.0's. The comment after each x87 instruction is the register stack after
   it, top first.

   ecx  budget
   edx  m_prev, the bit pattern of the previous pass's m
   eax  result */

#include "asm_macros.h"

    .intel_syntax noprefix
    .text

ASM_FUNCTION(KernelX87B)
#if defined(__x86_64__)
    /* System V: x in xmm0, y in xmm1, max_iter in edi. x and y go to the red zone
       because the x87 unit loads only from memory; m's slot is beside them. */
    movss   dword ptr [rsp-4], xmm0
    movss   dword ptr [rsp-8], xmm1
    mov     ecx, edi
#define ARG_X   dword ptr [rsp-4]
#define ARG_Y   dword ptr [rsp-8]
#define M_SLOT  dword ptr [rsp-12]
#else
    /* cdecl: x, y, max_iter on the stack. x's argument slot is free once x is loaded
       and holds m from then on. */
    mov     ecx, dword ptr [esp+12]
#define ARG_X   dword ptr [esp+4]
#define ARG_Y   dword ptr [esp+8]
#define M_SLOT  dword ptr [esp+4]
#endif

ASM_BODY(KernelX87B_Body)
    fld     ARG_Y                   /* y                                    */
    fld     ARG_X                   /* x | y                                */
    fld     st(0)                   /* zr | x | y                           */
    fld     st(2)                   /* zi | zr | x | y                      */
    mov     edx, 0x40800000         /* m_prev = 4.0: never escapes          */

1:  /* one pass */
    fld     st(1)                   /* zr | zi | zr | x | y                 */
    fmul    st(0), st(0)            /* zr2 | zi | zr | x | y                */
    fld     st(1)                   /* zi | zr2 | zi | zr | x | y           */
    fmul    st(0), st(0)            /* zi2 | zr2 | zi | zr | x | y          */
    fld     st(1)                   /* zr2 | zi2 | zr2 | zi | zr | x | y    */
    fsub    st(0), st(5)            /* zr2-x | zi2 | zr2 | zi | zr | x | y  */
    fxch    st(3)                   /* zi | zi2 | zr2 | zr2-x | zr | x | y  */
    fmulp   st(4), st(0)            /* zi2 | zr2 | zr2-x | zizr | x | y     */
    fadd    st(1), st(0)            /* zi2 | m | zr2-x | zizr | x | y       */
    fsubp   st(2), st(0)            /* m | zr' | zizr | x | y               */
    fxch    st(2)                   /* zizr | zr' | m | x | y               */
    fadd    st(0), st(0)            /* 2zizr | zr' | m | x | y              */
    cmp     edx, 0x40800000         /* previous m above 4.0?                */
    ja      2f
    fsub    st(0), st(4)            /* zi' | zr' | m | x | y                */
    fxch    st(2)                   /* m | zr' | zi' | x | y                */
    fstp    M_SLOT                  /* zr' | zi' | x | y                    */
    fxch    st(1)                   /* zi' | zr' | x | y                    */
    mov     edx, M_SLOT             /* m_prev = m's bit pattern             */
    dec     ecx
    jnz     1b

    xor     eax, eax                /* budget spent: no escape              */
    jmp     3f
2:  mov     eax, ecx                /* escaped: the budget left             */
    fstp    st(0)                   /* zr' | m | x | y                      */
3:  fstp    st(0)                   /* (m | x | y) or (zr' | x | y)         */
    fstp    st(0)                   /* x | y                                */
    fstp    st(0)                   /* y                                    */
    fstp    st(0)                   /* empty                                */
    ret
ASM_FUNCTION_SIZE(KernelX87B)

#if defined(__ELF__)
    .section .note.GNU-stack, "", @progbits
#endif
