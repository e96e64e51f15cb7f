/*
 * Turns faults of the code under test into test failures through a vectored exception handler.
 * OnFault first asks Describe whether the fault belongs to the code under test and how to word it.
 * Only then does it check whether the faulting thread is still inside a host site entry, by
 * comparing SimInnermostSite with the faulting ESP and the thread's stack base. Inside an entry,
 * it adds a failure and resumes at SimAbandonHostSite. Outside one, it prints the fault with the
 * test's name and passes the fault on, so the program ends. Place and TestName only word where the
 * fault happened and in which test.
 */
#include "simulated_host/host_faults.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "simulated_host/host_memory.h"
#include "simulated_host/plugin_loader.h"

// Read as a stack address: OnFault compares it with the faulting ESP and with the thread's stack
// base.
extern "C" uint32_t SimInnermostSite;
extern "C" void SimAbandonHostSite();

namespace sim {

namespace {

// UNCHANGED_REFCOUNT keeps the lookup from pinning the module; for an address in no module the
// call fails and nullptr is returned.
HMODULE ModuleAt(uint32_t address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(uintptr_t(address)), &module);
    return module;
}

bool IsTestCode(uint32_t address) {
    // Resolved once: the module that holds InstallHostFaultHandler, which is the module this code
    // is linked into.
    static const HMODULE tests = ModuleAt(uint32_t(uintptr_t(&InstallHostFaultHandler)));
    return IsInsideModule(tests, address);
}

// "iii_kelvora.asi+0x1A2B", "host 0x4A1150" or the bare address.
std::string Place(uint32_t address) {
    std::ostringstream text;
    text << std::hex << std::uppercase;
    // The host range is checked first because it belongs to no loaded module; e.g. 0x4A1150 gives
    // "host 0x4A1150".
    if (address >= HostRangeBegin && address < HostRangeEnd) {
        text << "host 0x" << address;
        return text.str();
    }
    if (HMODULE module = ModuleAt(address)) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(module, path, MAX_PATH);
        // Keeps the text after the last slash or backslash; with neither, find_last_of returns
        // npos, npos + 1 wraps to 0, and the whole path is kept.
        const std::string name(path);
        text << name.substr(name.find_last_of("\\/") + 1) << "+0x"
             << address - uint32_t(uintptr_t(module));
        return text.str();
    }
    text << "0x" << address;
    return text.str();
}

std::string TestName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // current_test_info is null outside a running test, e.g. during global setup.
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "no test";
}

// What faulted, or nothing for a fault that is not the code under test's.
std::string Describe(const EXCEPTION_RECORD& record) {
    const uint32_t at = uint32_t(uintptr_t(record.ExceptionAddress));
    std::ostringstream text;
    text << std::hex << std::uppercase;
    // With an INT3 at 0x4A1150, a report of either 0x4A1150 or 0x4A1151 finds the 0xCC byte at the
    // routine's first address. Breakpoints anywhere else return empty and go on to other handlers.
    if (record.ExceptionCode == EXCEPTION_BREAKPOINT) {
        // Windows reports the INT3 itself; allow for a report of the byte after it.
        for (uint32_t routine : {at, at - 1})
            if (routine >= HostRangeBegin && routine < HostCodeEnd &&
                At<uint8_t>(routine) == HostCodeFill) {
                text << "the plug-in called the host routine at 0x" << routine
                     << ", which no double stands for in this test: place one at that "
                        "address (the doubles' lists are in simulated_host)";
                return text.str();
            }
        return {};
    }
    // Faults in other code, such as the runtime libraries, return empty, so this handler stays out
    // of their way.
    const bool ours = (at >= HostRangeBegin && at < HostRangeEnd) || IsInsideLoadedPlugin(at) ||
                      IsTestCode(at);
    if (!ours) return {};
    switch (record.ExceptionCode) {
        case EXCEPTION_ACCESS_VIOLATION: {
            // Windows puts the access kind in slot 0 (0 read, 1 write, 8 execute) and the touched
            // address in slot 1; both reads are guarded when fewer than two parameters are
            // present.
            const ULONG_PTR kind = record.NumberParameters >= 2 ? record.ExceptionInformation[0] : 0;
            text << "access violation at " << Place(at) << ": "
                 << (kind == 1 ? "writing" : kind == 8 ? "running" : "reading") << " 0x"
                 << (record.NumberParameters >= 2 ? uint32_t(record.ExceptionInformation[1]) : 0);
            return text.str();
        }
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
            text << "invalid instruction at " << Place(at);
            return text.str();
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            text << "integer division by zero at " << Place(at);
            return text.str();
        default:
            return {};
    }
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    const std::string what = Describe(*info->ExceptionRecord);
    if (what.empty()) return EXCEPTION_CONTINUE_SEARCH;
    // The innermost entry, when it is this thread's and still below on its stack.
    const NT_TIB* tib;
    // fs:0x18 holds the TIB's own address on 32-bit Windows; its StackBase is the top of this
    // thread's stack.
    __asm__("movl %%fs:0x18, %0" : "=r"(tib));
    const uint32_t frame = SimInnermostSite;
    // Stacks grow down, so the entry frame is still live only when it lies above ESP and below the
    // stack base; a frame left by an entry that has already returned fails one of these tests.
    const bool resumable = frame > info->ContextRecord->Esp &&
                           frame < uint32_t(uintptr_t(tib->StackBase));
    if (!resumable) {
        std::printf("%s, outside any host site entry, in %s: the program ends here\n",
                    what.c_str(), TestName().c_str());
        std::fflush(stdout);
        // The flush makes the line appear before the default handling ends the process.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ADD_FAILURE() << what << " (in " << TestName() << ")";
    // Only EIP changes; every other register in the faulting context stays as it was when
    // execution resumes at SimAbandonHostSite.
    info->ContextRecord->Eip = uint32_t(uintptr_t(&SimAbandonHostSite));
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void InstallHostFaultHandler() {
    // The static makes the registration happen once however often this is called; first = 1 places
    // the handler ahead of any already registered. It is never removed.
    static const void* handler = AddVectoredExceptionHandler(1, &OnFault);
    (void)handler;
}

}  // namespace sim
