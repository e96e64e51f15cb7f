// Entering the plug-ins through the host's patched sites, as the host would.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace sim {

struct SiteResult {
    uint32_t espBefore;  // ESP at the site, the stack arguments pushed
    uint32_t espAfter;   // ESP when control came back to site + 5
    uint32_t eax;
    uint32_t edx;
    uint16_t fpuStatusBefore;
    uint16_t fpuStatusAfter;
    uint16_t fpuControlAfter;   // the x87 control word the callee left
    uint16_t fpuControlOfTest;  // the test's own, back in force after the call
    uint32_t faulted;           // 1: the callee faulted and the entry was abandoned

    // Bytes of stack arguments the callee removed.
    uint32_t removedBytes() const { return espAfter - espBefore; }
    // The x87 stack depth the callee left behind (positive: values pushed).
    int fpuDepthChange() const {
        const int topBefore = (fpuStatusBefore >> 11) & 7, topAfter = (fpuStatusAfter >> 11) & 7;
        return (topBefore - topAfter + 8) % 8;
    }
};

// The x87 control word the host leaves set while it runs the plug-ins (0: the test's own).
// KELVORA_HOST_X87=precision24 or round-down sets it for a whole test program (the game's
// Direct3D device may lower the precision to 24 bits; the rounding mode is the host's):
// the plug-ins must give the same results under either.
extern "C" uint16_t SimHostX87Control;
// Reads KELVORA_HOST_X87; false (and a message) for a value it does not know.
bool TakeHostX87ControlFromEnvironment();

// Host doubles run under the test's own control word, whatever the host's: their answers
// stand for the host's, which do not change with the control word the plug-ins meet.
class TestX87Control {
public:
    TestX87Control() {
        if (SimHostX87Control == 0) return;
        __asm__ volatile("fnstcw %0" : "=m"(host_));
        __asm__ volatile("fldcw %0" : : "m"(ofTest_));
    }
    ~TestX87Control() {
        if (SimHostX87Control != 0) __asm__ volatile("fldcw %0" : : "m"(host_));
    }
    TestX87Control(const TestX87Control&) = delete;
    TestX87Control& operator=(const TestX87Control&) = delete;
    static void SetOfTest(uint16_t control) { ofTest_ = control; }

private:
    uint16_t host_ = 0;
    static inline uint16_t ofTest_ = 0x037F;
};

// Runs the 5-byte CALL at site with ECX = thisPointer and the given 32-bit stack
// arguments (first argument first). The five bytes after the site are borrowed for the
// way back and restored afterwards. A fault in the callee (an access violation, a call of a
// host routine that has no double) fails the running test with what happened and where,
// and ends the entry there (faulted = 1); see host_faults.h.
SiteResult EnterHostSite(uint32_t site, uint32_t thisPointer, std::initializer_list<uint32_t> args);

// A copy of the patched CALL at site in scratch code, its way back already in place, for
// entering the same site many times: entering a copy writes no code (under qemu-i386 every
// code write throws away translated code, so the benchmark's frames enter copies). The
// callee sees a return address in scratch code instead of site + 5. Made after the
// plug-in has patched the site; ResetHostMemory removes the copies.
struct CopiedSite {
    uint32_t address;
};
CopiedSite CopyHostSite(uint32_t site);
SiteResult EnterHostSite(CopiedSite site, uint32_t thisPointer,
                         std::initializer_list<uint32_t> args);

// Calls the host routine at address from a scratch call site, as a host caller would.
SiteResult CallHostRoutine(uint32_t address, uint32_t thisPointer,
                           std::initializer_list<uint32_t> args);

}  // namespace sim
