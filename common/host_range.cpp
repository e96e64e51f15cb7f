/*
 * Checks a range region by region: each VirtualQuery region it touches must be committed, with a
 * protection that allows the access.
 */
#include "common/host_range.h"

bool IsHostRangeAccessible(uint32_t address, uint32_t size, HostRangeAccess access) {
    // In 64 bits, so a range ending at 4 GiB doesn't wrap to zero.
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
