/* Preloaded (LD_PRELOAD) into Wine's processes when its 32-bit side runs under qemu-i386
 * user emulation; it mends two things Debian 12's qemu (7.2) gets wrong for Wine.
 *
 * - mmap's MAP_FIXED_NOREPLACE is passed on as a mere hint: Wine's reservations land
 *   elsewhere and it stops with "failed to map the shared user data". Here the flag keeps
 *   its meaning: the mapping is made at the requested address or not at all (EEXIST).
 * - A fault signal reaches the program with the trap number of its signal frame at -1.
 *   Wine tells a page fault from an illegal instruction by that number, so every access
 *   violation became an "illegal instruction" that no handler expects (IsBadReadPtr and
 *   Wine's own guarded reads among them) and ended the process. Handlers that Wine
 *   installs for fault signals are entered through a wrapper that first fills in the
 *   number the processor would have given, from the signal and its code.
 *
 * The same file is built for 64-bit processes, which inherit the preload variable through
 * Wine's scripts; there it is empty: the kernel runs them natively. */
#if defined(__i386__)

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

/* ---- MAP_FIXED_NOREPLACE ---- */

static void* map_pages(void* address, size_t length, int protection, int flags, int fd,
                       int64_t offset) {
    /* The 32-bit call counts the offset in 4096-byte pages. */
    if (offset < 0 || (offset & 4095) != 0) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    return (void*)syscall(SYS_mmap2, address, length, protection, flags, fd,
                          (unsigned long)(offset >> 12));
}

static void* map_honouring_noreplace(void* address, size_t length, int protection, int flags,
                                     int fd, int64_t offset) {
    if ((flags & MAP_FIXED_NOREPLACE) == 0)
        return map_pages(address, length, protection, flags, fd, offset);
    void* mapped =
        map_pages(address, length, protection, flags & ~MAP_FIXED_NOREPLACE, fd, offset);
    if (mapped == MAP_FAILED || mapped == address) return mapped;
    /* The range was taken and the hint moved: undo, and fail as the flag would. */
    syscall(SYS_munmap, mapped, length);
    errno = EEXIST;
    return MAP_FAILED;
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return map_honouring_noreplace(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) {
    return map_honouring_noreplace(address, length, protection, flags, fd, offset);
}

/* ---- trap numbers of fault signals ---- */

enum {
    TrapDivide = 0,
    TrapSingleStep = 1,
    TrapBreakpoint = 3,
    TrapOverflow = 4,
    TrapInvalidOpcode = 6,
    TrapGeneralProtection = 13,
    TrapPageFault = 14,
    TrapFloatingPoint = 16,
    TrapAlignment = 17,
};

static int trap_number(int signal, int code) {
    switch (signal) {
        case SIGSEGV: return code == SEGV_MAPERR || code == SEGV_ACCERR ? TrapPageFault
                                                                         : TrapGeneralProtection;
        case SIGILL: return TrapInvalidOpcode;
        case SIGFPE:
            if (code == FPE_INTDIV) return TrapDivide;
            if (code == FPE_INTOVF) return TrapOverflow;
            return TrapFloatingPoint;
        case SIGTRAP: return code == TRAP_TRACE ? TrapSingleStep : TrapBreakpoint;
        case SIGBUS: return TrapAlignment;
    }
    return -1;
}

static const int fault_signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGTRAP, SIGBUS};
#define FAULT_SIGNAL_COUNT (sizeof fault_signals / sizeof fault_signals[0])

/* The program's own action for each fault signal, entered by the wrapper. */
static struct sigaction program_actions[FAULT_SIGNAL_COUNT];
static int wrapped[FAULT_SIGNAL_COUNT];

static int fault_slot(int signal) {
    for (unsigned i = 0; i < FAULT_SIGNAL_COUNT; ++i)
        if (fault_signals[i] == signal) return (int)i;
    return -1;
}

static void enter_with_trap_number(int signal, siginfo_t* info, void* context) {
    greg_t* trapno = &((ucontext_t*)context)->uc_mcontext.gregs[REG_TRAPNO];
    if (*trapno == -1) *trapno = trap_number(signal, info->si_code);
    const struct sigaction* action = &program_actions[fault_slot(signal)];
    if (action->sa_flags & SA_SIGINFO)
        action->sa_sigaction(signal, info, context);
    else
        action->sa_handler(signal);
}

typedef int (*sigaction_routine)(int, const struct sigaction*, struct sigaction*);

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    static sigaction_routine next;
    if (next == NULL) next = (sigaction_routine)dlsym(RTLD_NEXT, "sigaction");
    const int slot = fault_slot(signal);
    if (slot < 0) return next(signal, action, previous);

    struct sigaction program_previous = program_actions[slot];
    const int was_wrapped = wrapped[slot];
    int result;
    if (action != NULL && action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN) {
        struct sigaction entry = *action;
        entry.sa_sigaction = enter_with_trap_number;
        entry.sa_flags |= SA_SIGINFO;
        program_actions[slot] = *action;
        result = next(signal, &entry, previous);
        if (result == 0) wrapped[slot] = 1;
        else program_actions[slot] = program_previous;
    } else {
        result = next(signal, action, previous);
        if (result == 0 && action != NULL) wrapped[slot] = 0;
    }
    /* The program sees its own previous action, never the wrapper. */
    if (result == 0 && previous != NULL && was_wrapped) *previous = program_previous;
    return result;
}

#endif
