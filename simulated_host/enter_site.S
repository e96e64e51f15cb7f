/* Enters host code at a patched site the way the host's own code would reach it:
 * the stack arguments pushed, ECX holding the object, then the site's instruction run.
 * The CALL at the site returns to site + 5, where EnterHostSite has placed a JMP back
 * here, and the registers the callee left are recorded.
 *
 * void SimEnterHostSite(uint32_t site, uint32_t ecx, const uint32_t* args,
 *                       uint32_t argc, SiteResult* out);
 * SiteResult: espBefore, espAfter, eax, edx (uint32), fpuStatusBefore, fpuStatusAfter,
 * fpuControlAfter, fpuControlOfTest (uint16), faulted (uint32)
 *
 * When SimHostX87Control is nonzero the callee runs under that x87 control word, as the
 * host's own state; the test's control word is back when this returns.
 *
 * SimInnermostSite holds the frame of the innermost entry still running (0: none), each
 * entry keeping the one it encloses. The fault handler (host_faults.cpp) resumes a callee
 * that faulted at SimAbandonHostSite, which ends that entry as if the call had come back:
 * the test goes on and reports the fault instead of the program dying.
 */
    .data
    .globl _SimInnermostSite
_SimInnermostSite:
    .long 0

    .text
    .globl _SimEnterHostSite
    .globl _SimHostSiteReturn
    .globl _SimAbandonHostSite
_SimEnterHostSite:
    push %ebp
    mov %esp, %ebp
    push %ebx
    push %esi
    push %edi
    push _SimInnermostSite
    mov %ebp, _SimInnermostSite
    mov 16(%ebp), %esi
    mov 20(%ebp), %edx
1:  test %edx, %edx
    jz 2f
    push -4(%esi,%edx,4)
    dec %edx
    jmp 1b
2:  mov 24(%ebp), %edi
    fnstcw 22(%edi)
    cmpw $0, _SimHostX87Control
    je 3f
    fldcw _SimHostX87Control
3:  fnstsw 16(%edi)
    mov %esp, 0(%edi)
    mov 12(%ebp), %ecx
    mov 8(%ebp), %eax
    jmp *%eax
_SimHostSiteReturn:
    mov 24(%ebp), %edi
    mov %esp, 4(%edi)
    mov %eax, 8(%edi)
    mov %edx, 12(%edi)
    fnstsw 18(%edi)
    fnstcw 20(%edi)
    fldcw 22(%edi)
4:  mov -16(%ebp), %ecx
    mov %ecx, _SimInnermostSite
    lea -12(%ebp), %esp
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret
/* The callee faulted: its frames are dropped, the x87 unit emptied (the test's control
 * word put back), and the entry ends with nothing removed from the stack. */
_SimAbandonHostSite:
    mov _SimInnermostSite, %ebp
    cld
    fninit
    mov 24(%ebp), %edi
    mov 0(%edi), %eax
    mov %eax, 4(%edi)
    movl $1, 24(%edi)
    mov 16(%edi), %ax
    mov %ax, 18(%edi)
    fldcw 22(%edi)
    jmp 4b
