/*
 * Writes into the host process: each public verb hands a store to WriteSite, which runs it and,
 * while the site journal is open, brackets it with a journal entry. Each store makes its range
 * writable through HostUnprotectScope, whose destructor restores the old protection. Call and jump
 * sites get their opcode and rel32 displacement stored separately, and Rel32Target reads such a
 * site back.
 */
#include "common/host_memory.h"

#include <windows.h>

#include <cstring>

#include "common/host_range.h"
#include "common/site_journal.h"

namespace {

// What one store reports to the journal; written is false when the range could be neither made
// writable nor found writable.
struct StoreResult {
    uint8_t refused;  // ProtectionRefusal bits of the changes Windows refused
    bool written;
};

// One write under its own protection change.
StoreResult ProtectedStore(HostAddress address, const void* source, uint32_t count) {
    HostUnprotectScope scope(address, count);
    if (scope.writable) std::memcpy(reinterpret_cast<void*>(uintptr_t(address)), source, count);
    // A refused change counts as refused in full even when the write went ahead on a page already
    // writable.
    return {scope.changed ? ProtectionRefusedNone : ProtectionRefusedAll, scope.writable};
}

// At start-up every site goes into the journal for the start-up report.
template <class Store>
void WriteSite(HostAddress address, uint32_t size, SiteWrite kind, Store store) {
    // With the journal closed, the store's result is dropped.
    if (!SiteJournalIsOpen) {
        store();
        return;
    }
    const int entry = JournalSiteBegin(address, size, kind);
    const StoreResult result = store();
    JournalSiteEnd(entry, result.refused, result.written);
}

void WriteDisplacementInstruction(HostAddress site, uint8_t opcode, const void* routine) {
    // Relative to the end of the five-byte instruction, wrapping modulo 2^32 for backward targets:
    // site 0x401000 and routine 0x402000 give 0x402000 - 0x401000 - 5 = 0xFFB.
    const uint32_t displacement = uint32_t(uintptr_t(routine)) - site - 5;
    WriteSite(site, 5, opcode == 0xE8 ? SiteWrite::Call : SiteWrite::Jump, [&] {
        const StoreResult first = ProtectedStore(site, &opcode, 1);
        const StoreResult second = ProtectedStore(site + 1, &displacement, sizeof displacement);
        // Keeps only the opcode bit from the first store and the displacement bit from the second,
        // so the journal shows which part was refused.
        const uint8_t refused = (first.refused & ProtectionRefusedOpcode) |
                                (second.refused & ProtectionRefusedDisplacement);
        return StoreResult{refused, first.written && second.written};
    });
}

}  // namespace

HostUnprotectScope::HostUnprotectScope(HostAddress address, uint32_t size)
    : address(address), size(size), oldProtection(0), changed(false), writable(false) {
    DWORD old = 0;
    changed = VirtualProtect(reinterpret_cast<void*>(uintptr_t(address)), size,
                             PAGE_EXECUTE_READWRITE, &old) != 0;
    oldProtection = old;
    // When VirtualProtect fails, the write still goes ahead if every page of the range is
    // committed and writable already.
    writable = changed || IsHostRangeAccessible(address, size, HostRangeAccess::Write);
}

HostUnprotectScope::~HostUnprotectScope() {
    if (!changed) return;
    DWORD ignored = 0;
    VirtualProtect(reinterpret_cast<void*>(uintptr_t(address)), size, oldProtection, &ignored);
}

void WriteHostByte(HostAddress address, uint8_t value) {
    WriteSite(address, 1, SiteWrite::Bytes, [&] { return ProtectedStore(address, &value, 1); });
}

void FillHostNops(HostAddress address, uint32_t count) {
    // Returns before WriteSite, so a zero count leaves no journal entry either.
    if (count == 0) return;
    WriteSite(address, count, SiteWrite::Nops, [&] {
        HostUnprotectScope scope(address, count);
        if (scope.writable) std::memset(reinterpret_cast<void*>(uintptr_t(address)), 0x90, count);
        return StoreResult{scope.changed ? ProtectionRefusedNone : ProtectionRefusedAll,
                           scope.writable};
    });
}

void WriteHostCall(HostAddress site, const void* routine) {
    WriteDisplacementInstruction(site, 0xE8, routine);
}

void WriteHostJump(HostAddress site, const void* routine) {
    WriteDisplacementInstruction(site, 0xE9, routine);
}

void WriteHostBytes(HostAddress address, const void* source, uint32_t count) {
    WriteSite(address, count, SiteWrite::Bytes,
              [&] { return ProtectedStore(address, source, count); });
}

bool Rel32Target(HostAddress site, const uint8_t* bytes, uint32_t size, uint32_t& target) {
    if (size < 5 || (bytes[0] != 0xE8 && bytes[0] != 0xE9)) return false;
    uint32_t displacement;
    std::memcpy(&displacement, bytes + 1, 4);
    // The inverse of the displacement above: site 0x401000 holding 0xFFB gives 0x402000.
    target = site + 5 + displacement;
    return true;
}
