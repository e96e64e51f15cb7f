// Whether a range of host memory can be read or written without a fault. Both plug-ins
// ask before they touch a fixed host address that another executable may not map at all:
// players copy scripts\ folders between games, so the build probes can run in any process.
#pragma once

#include <windows.h>

#include <cstdint>

enum class HostRangeAccess { Read, Write };

inline bool ProtectionAllows(DWORD protection, HostRangeAccess access) {
    if (protection & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    switch (protection & 0xFF) {
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            return true;
        case PAGE_READONLY:
        case PAGE_EXECUTE_READ:
            return access == HostRangeAccess::Read;
        default:  // PAGE_EXECUTE alone promises no reads
            return false;
    }
}

// Every byte of [address, address + size) lies in committed memory that allows the access.
inline bool IsHostRangeAccessible(uint32_t address, uint32_t size, HostRangeAccess access) {
    const uint64_t end = uint64_t(address) + size;
    uint64_t cursor = address;
    while (cursor < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(uintptr_t(cursor)), &info, sizeof info) == 0)
            return false;
        if (info.State != MEM_COMMIT || !ProtectionAllows(info.Protect, access)) return false;
        const uint64_t regionEnd = uint64_t(uintptr_t(info.BaseAddress)) + info.RegionSize;
        if (regionEnd <= cursor) return false;
        cursor = regionEnd;
    }
    return true;
}
