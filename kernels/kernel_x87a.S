/* KernelX87A: escape-time kernel on the x87 unit, binary64 arithmetic.

     new zr = zr^2 - (zi^2 + x)
     new zi = (zr*zi + zr*zi) - y

   Entered with an empty x87 stack; uses six registers of it and pops everything before
   it returns. Between passes the stack holds zi | zr | x | y (top first). m = zr^2 + zi^2
   goes through a 32-bit memory slot, which rounds it to single precision; the next pass
   reads the slot back as an integer and compares its bit pattern with 4.0's.
   The comment after each x87 instruction is the register stack after it, top first.

   ecx  budget
   edx  m_prev, the bit pattern of the previous pass's m
   eax  result */

#include "asm_macros.h"

    .intel_syntax noprefix
    .text

ASM_FUNCTION(KernelX87A)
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

ASM_BODY(KernelX87A_Body)
    fld     ARG_Y                   /* y                               */
    fld     ARG_X                   /* x | y                           */
    fld     st(0)                   /* zr | x | y                      */
    fld     st(2)                   /* zi | zr | x | y                 */
    mov     edx, 0x40800000         /* m_prev = 4.0: never escapes     */

1:  /* one pass */
    fld     st(0)                   /* zi | zi | zr | x | y            */
    fmul    st(0), st(0)            /* zi2 | zi | zr | x | y           */
    fld     st(2)                   /* zr | zi2 | zi | zr | x | y      */
    fmul    st(0), st(0)            /* zr2 | zi2 | zi | zr | x | y     */
    fxch    st(2)                   /* zi | zi2 | zr2 | zr | x | y     */
    fmulp   st(3), st(0)            /* zi2 | zr2 | zizr | x | y        */
    cmp     edx, 0x40800000         /* previous m above 4.0?           */
    fld     st(1)                   /* zr2 | zi2 | zr2 | zizr | x | y  */
    fadd    st(0), st(1)            /* m | zi2 | zr2 | zizr | x | y    */
    fstp    M_SLOT                  /* zi2 | zr2 | zizr | x | y        */
    fadd    st(0), st(3)            /* zi2+x | zr2 | zizr | x | y      */
    fsubp   st(1), st(0)            /* zr' | zizr | x | y              */
    ja      2f
    dec     ecx
    fxch    st(1)                   /* zizr | zr' | x | y              */
    fadd    st(0), st(0)            /* 2zizr | zr' | x | y             */
    fsub    st(0), st(3)            /* zi' | zr' | x | y               */
    mov     edx, M_SLOT             /* m_prev = m's bit pattern        */
    jnz     1b

    xor     eax, eax                /* budget spent: no escape         */
    jmp     3f
2:  mov     eax, ecx                /* escaped: the budget left        */
3:  fstp    st(0)                   /* zizr | x | y  (or zi' | x | y)  */
    fstp    st(0)                   /* x | y                           */
    fstp    st(0)                   /* y                               */
    fstp    st(0)                   /* empty                           */
    ret
ASM_FUNCTION_SIZE(KernelX87A)

#if defined(__ELF__)
    .section .note.GNU-stack, "", @progbits
#endif
