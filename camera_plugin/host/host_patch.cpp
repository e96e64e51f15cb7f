/*
 * Patches host code and data in place. Each write opens its range through a scoped protection
 * change, stores only if the range proved writable, and restores the old protection when the scope
 * ends. A call or jump patch is a one-byte opcode plus a 32-bit displacement; a write that cannot
 * happen is silently skipped.
 */
#include "camera_plugin/host/host_patch.h"

#include <windows.h>

#include <cstring>

#include "common/host_range.h"

namespace {

void WriteDisplacementInstruction(HostAddress site, uint8_t opcode, const void* routine) {
    WriteHostByte(site, opcode);
    // The displacement counts from the end of the five-byte instruction and wraps modulo 2^32:
    // site 0x401000, routine 0x402000 gives 0x402000 - 0x401000 - 5 = 0xFFB.
    const uint32_t displacement = uint32_t(uintptr_t(routine)) - site - 5;
    WriteHostBytes(site + 1, &displacement, sizeof displacement);
}

}  // namespace

HostUnprotectScope::HostUnprotectScope(HostAddress address, uint32_t size)
    : address(address), size(size), oldProtection(0), changed(false), writable(false) {
    DWORD old = 0;
    changed = VirtualProtect(reinterpret_cast<void*>(uintptr_t(address)), size,
                             PAGE_EXECUTE_READWRITE, &old) != 0;
    oldProtection = old;
    // A range that was already writable still counts when VirtualProtect fails.
    writable = changed || IsHostRangeAccessible(address, size, HostRangeAccess::Write);
}

HostUnprotectScope::~HostUnprotectScope() {
    // Protection is restored only when this scope changed it.
    if (!changed) return;
    DWORD ignored = 0;
    VirtualProtect(reinterpret_cast<void*>(uintptr_t(address)), size, oldProtection, &ignored);
}

void WriteHostByte(HostAddress address, uint8_t value) {
    HostUnprotectScope scope(address, 1);
    if (scope.writable) *reinterpret_cast<volatile uint8_t*>(uintptr_t(address)) = value;
}

void FillHostNops(HostAddress address, uint32_t count) {
    if (count == 0) return;
    HostUnprotectScope scope(address, count);
    if (scope.writable) std::memset(reinterpret_cast<void*>(uintptr_t(address)), 0x90, count);
}

void WriteHostCall(HostAddress site, const void* routine) {
    WriteDisplacementInstruction(site, 0xE8, routine);
}

void WriteHostJump(HostAddress site, const void* routine) {
    WriteDisplacementInstruction(site, 0xE9, routine);
}

void WriteHostBytes(HostAddress address, const void* source, uint32_t count) {
    HostUnprotectScope scope(address, count);
    if (scope.writable) std::memcpy(reinterpret_cast<void*>(uintptr_t(address)), source, count);
}
