/*
 * Enters host call sites in the simulated host. Each entry hands SimEnterHostSite a site address,
 * ECX and the stack arguments, and SimHostSiteReturn brings control back after the five-byte CALL,
 * filling a SiteResult. EnterHostSite on an address borrows the five bytes after the site for the
 * jump back. CopyHostSite builds a reusable copy with its jump back already in place, and
 * CallHostRoutine writes a CALL into ScratchCode and enters it as a site.
 */
#include "simulated_host/enter_site.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "simulated_host/host_memory.h"

extern "C" void SimEnterHostSite(uint32_t site, uint32_t ecx, const uint32_t* args,
                                 uint32_t argc, sim::SiteResult* out);
extern "C" void SimHostSiteReturn();

namespace sim {

extern "C" {
uint16_t SimHostX87Control = 0;
}

// The current word is recorded as the tests' own even when the variable is unset, so
// TestX87Control always has it to load.
bool TakeHostX87ControlFromEnvironment() {
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    TestX87Control::SetOfTest(control);
    const char* state = std::getenv("KELVORA_HOST_X87");
    if (state == nullptr || *state == 0) return true;
    if (std::strcmp(state, "precision24") == 0) {
        // For example 0x037F becomes 0x007F.
        SimHostX87Control = uint16_t(control & ~0x0300);  // precision control 00: 24 bits
    } else if (std::strcmp(state, "round-down") == 0) {
        // For example 0x037F becomes 0x077F.
        SimHostX87Control = uint16_t((control & ~0x0C00) | 0x0400);  // rounding toward -inf
    } else {
        std::printf("KELVORA_HOST_X87=%s: expected precision24 or round-down\n", state);
        return false;
    }
    std::printf("host x87 control word 0x%04X (%s); the tests' own 0x%04X\n",
                SimHostX87Control, state, control);
    return true;
}

SiteResult EnterHostSite(uint32_t site, uint32_t thisPointer,
                         std::initializer_list<uint32_t> args) {
    // These bytes are saved before the jump overwrites them and copied back once the call returns,
    // so the site's following code is intact for the next entry.
    const std::vector<uint8_t> borrowed = ReadBytes(site + 5, 5);
    PlaceJump(site + 5, reinterpret_cast<const void*>(&SimHostSiteReturn));
    SiteResult result{};
    SimEnterHostSite(site, thisPointer, args.begin(), uint32_t(args.size()), &result);
    std::memcpy(Ptr<void>(site + 5), borrowed.data(), borrowed.size());
    return result;
}

CopiedSite CopyHostSite(uint32_t site) {
    // Sixteen bytes a copy, in scratch code after CallHostRoutine's call site.
    constexpr uint32_t FirstCopy = ScratchCode + 0x100, CopyCount = 64;
    static uint32_t made = 0;
    // Copies cycle through 64 slots, so the 65th copy reuses the first slot.
    const uint32_t copy = FirstCopy + 16 * (made++ % CopyCount);
    // The copy calls the site's own target, so the callee runs as if from the site but returns
    // into scratch code.
    const std::vector<uint8_t> call = Rel32Bytes(0xE8, copy, Rel32Target(site));
    std::memcpy(Ptr<void>(copy), call.data(), call.size());
    PlaceJump(copy + 5, reinterpret_cast<const void*>(&SimHostSiteReturn));
    return {copy};
}

SiteResult EnterHostSite(CopiedSite site, uint32_t thisPointer,
                         std::initializer_list<uint32_t> args) {
    SiteResult result{};
    SimEnterHostSite(site.address, thisPointer, args.begin(), uint32_t(args.size()), &result);
    return result;
}

SiteResult CallHostRoutine(uint32_t address, uint32_t thisPointer,
                           std::initializer_list<uint32_t> args) {
    // Every call rewrites the same scratch bytes; the copies start 0x100 further on.
    const std::vector<uint8_t> call = Rel32Bytes(0xE8, ScratchCode, address);
    std::memcpy(Ptr<void>(ScratchCode), call.data(), call.size());
    return EnterHostSite(ScratchCode, thisPointer, args);
}

}  // namespace sim
