/* CallWithCanaries(kernel, x, y, max_iter, after): see checked_call.h. */
    .intel_syntax noprefix
    .section .rodata
    .globl kCanaries
    .p2align 3
kCanaries:
    .quad 0x1b4c0d2a99e17301, 0x2c5d1e3b8af06412, 0x3d6e2f4c7b015523
    .quad 0x4e7f305d6c124634, 0x5f80416e5d233745, 0x6091527f4e342856

    .text
    .globl CallWithCanaries
    .type CallWithCanaries, @function
CallWithCanaries:
    push    rbx
    push    rbp
    push    r12
    push    r13
    push    r14
    push    r15
    push    rdx                     /* after[]; seven pushes keep rsp 16-byte aligned */
    mov     rax, rdi                /* kernel */
    mov     edi, esi                /* max_iter, the kernel's third argument */
    mov     rbx, qword ptr [rip + kCanaries]
    mov     rbp, qword ptr [rip + kCanaries + 8]
    mov     r12, qword ptr [rip + kCanaries + 16]
    mov     r13, qword ptr [rip + kCanaries + 24]
    mov     r14, qword ptr [rip + kCanaries + 32]
    mov     r15, qword ptr [rip + kCanaries + 40]
    call    rax
    pop     rdx
    mov     qword ptr [rdx], rbx
    mov     qword ptr [rdx + 8], rbp
    mov     qword ptr [rdx + 16], r12
    mov     qword ptr [rdx + 24], r13
    mov     qword ptr [rdx + 32], r14
    mov     qword ptr [rdx + 40], r15
    pop     r15
    pop     r14
    pop     r13
    pop     r12
    pop     rbp
    pop     rbx
    ret
    .size CallWithCanaries, . - CallWithCanaries

    .section .note.GNU-stack, "", @progbits
