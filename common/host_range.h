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
bool IsHostRangeAccessible(uint32_t address, uint32_t size, HostRangeAccess access);
