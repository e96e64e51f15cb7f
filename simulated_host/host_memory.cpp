/*
 * Treats the host address range as plain process memory through At and Ptr. ResetHostMemory fills
 * it, PokeBytes and PlaceJump write into it, and snapshots copy the whole range and diff it byte
 * by byte. Every function assumes the range is mapped and writable; HostPageProtection changes
 * page rights only for its own scope. CallLog and Recording, shared by all doubles, are defined
 * here.
 */
#include "simulated_host/host_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "simulated_host/host_fake.h"
#include "simulated_host/kelvora_sites.h"

namespace sim {

std::vector<uint32_t>& CallLog() {
    // A function-local static is built on first use, so doubles that log during any static setup
    // find it ready.
    static std::vector<uint32_t> log;
    return log;
}
bool Recording = true;

void ResetHostMemory() {
    // The ranges do not overlap: 0x5C6000 up to 0xA00000 is zeroed, and 0x42B000 up to 0x5C6000 is
    // filled with 0xCC.
    std::memset(Ptr<void>(HostCodeEnd), 0, HostRangeEnd - HostCodeEnd);
    std::memset(Ptr<void>(HostRangeBegin), HostCodeFill, HostCodeEnd - HostRangeBegin);
}

void PokeBytes(uint32_t address, std::initializer_list<uint8_t> bytes) {
    std::memcpy(Ptr<void>(address), bytes.begin(), bytes.size());
}

std::vector<uint8_t> ReadBytes(uint32_t address, uint32_t count) {
    const uint8_t* begin = Ptr<const uint8_t>(address);
    return std::vector<uint8_t>(begin, begin + count);
}

void PlaceJump(uint32_t address, const void* target) {
    // Overwrites the first five bytes at address: E9 followed by the displacement.
    const std::vector<uint8_t> bytes = Rel32Bytes(0xE9, address, Addr(target));
    std::memcpy(Ptr<void>(address), bytes.data(), bytes.size());
}

void PoseAsCameraBuild10() { At<uint32_t>(kelvora::Build10SignatureAt) = kelvora::BuildSignature; }

HostPageProtection::HostPageProtection(std::vector<uint32_t> addresses, uint32_t protection) {
    for (uint32_t address : addresses) {
        // Rounds down to the 4 KiB page, e.g. 0x4A1150 gives 0x4A1000; every other address on that
        // page changes protection as well.
        const uint32_t page = address & ~0xFFFu;
        DWORD old;
        if (!VirtualProtect(Ptr<void>(page), 0x1000, protection, &old)) {
            std::fprintf(stderr, "cannot protect host page %08X\n", unsigned(page));
            std::abort();
        }
        pages_.push_back(page);
    }
}

HostPageProtection::~HostPageProtection() {
    for (uint32_t page : pages_) {
        DWORD old;
        // Always restores read-write-execute, whatever the page had before.
        VirtualProtect(Ptr<void>(page), 0x1000, PAGE_EXECUTE_READWRITE, &old);
    }
}

HostSnapshot SnapshotHost() {
    const uint8_t* begin = Ptr<const uint8_t>(HostRangeBegin);
    // Copies the whole range, 0x5D5000 bytes (about 5.8 MiB), each time it is called.
    return {std::vector<uint8_t>(begin, begin + (HostRangeEnd - HostRangeBegin))};
}

std::vector<ChangedRange> ChangesSince(const HostSnapshot& snapshot) {
    std::vector<ChangedRange> changes;
    const uint8_t* now = Ptr<const uint8_t>(HostRangeBegin);
    const uint32_t size = HostRangeEnd - HostRangeBegin;
    for (uint32_t i = 0; i < size; ++i) {
        if (now[i] == snapshot.bytes[i]) continue;
        ChangedRange range{HostRangeBegin + i, {}, {}};
        // The inner loop consumes a run; the outer ++i then skips the first equal byte after it.
        // With offsets 4 and 5 changed, this gives one range at HostRangeBegin+4 holding two
        // bytes.
        while (i < size && now[i] != snapshot.bytes[i]) {
            range.before.push_back(snapshot.bytes[i]);
            range.after.push_back(now[i]);
            ++i;
        }
        changes.push_back(std::move(range));
    }
    return changes;
}

ByteMap ChangedBytes(const HostSnapshot& snapshot) {
    ByteMap changed;
    const uint8_t* now = Ptr<const uint8_t>(HostRangeBegin);
    for (uint32_t i = 0; i < HostRangeEnd - HostRangeBegin; ++i)
        if (now[i] != snapshot.bytes[i]) changed[HostRangeBegin + i] = now[i];
    return changed;
}

ByteMap ExpectedChanges(const HostSnapshot& snapshot, const std::vector<Patch>& patches) {
    ByteMap expected;
    for (const Patch& patch : patches)
        for (uint32_t i = 0; i < patch.second.size(); ++i) {
            const uint32_t address = patch.first + i;
            // Bytes a patch would write unchanged are left out, so the result compares directly
            // with ChangedBytes; where patches overlap, the later one's byte wins.
            if (snapshot.bytes[address - HostRangeBegin] != patch.second[i])
                expected[address] = patch.second[i];
        }
    return expected;
}

std::vector<uint8_t> Rel32Bytes(uint8_t opcode, uint32_t site, uint32_t target) {
    // Relative to the end of the five-byte instruction: site 0x4A1150 and target 0x4A2000 give
    // 0xEAB. Backward targets wrap to the two's-complement value.
    const uint32_t displacement = target - site - 5;
    return {opcode, uint8_t(displacement), uint8_t(displacement >> 8), uint8_t(displacement >> 16),
            uint8_t(displacement >> 24)};
}

// Reverses Rel32Bytes; unsigned wraparound handles backward displacements.
uint32_t Rel32Target(uint32_t site) { return site + 5 + At<uint32_t>(site + 1); }

}  // namespace sim
