#include "camera_plugin/host/host_build.h"

#include "common/host_range.h"

int32_t HostBuildIndex = -1;

BuildProbeReading BuildProbeReadings[BuildProbeRowCount] = {
    {0x5C1E75, 1, "1.0", false, false, 0},
    {0x5C2135, 2, "1.1", false, false, 0},
    {0x5C6FD5, 3, "1.1 (its second executable)", false, false, 0},
    {0x667BF5, 4, "not GTA 3: another game's executable", false, false, 0},
    {0x667C45, 5, "not GTA 3: another build of that game", false, false, 0},
    {0x666BA5, 6, "not GTA 3: a further build of that game", false, false, 0},
};

namespace {

constexpr uint32_t HostBuildSignature = 0xB85548EC;

// Each probe address is an executable's entry point plus 5; the first match decides. A row
// whose four bytes are not mapped readable does not match: in another program the address
// may lie anywhere, and the plug-in must live to refuse.
void ProbeHostBuild() {
    HostBuildIndex = 0;
    for (BuildProbeReading& row : BuildProbeReadings) {
        row.tried = true;
        row.readable = IsHostRangeAccessible(row.address, 4, HostRangeAccess::Read);
        if (!row.readable) continue;
        row.value = *reinterpret_cast<const volatile uint32_t*>(row.address);
        if (row.value == HostBuildSignature) {
            HostBuildIndex = row.index;
            return;
        }
    }
}

}  // namespace

void ChooseHostBuild() {
    if (HostBuildIndex == -1) ProbeHostBuild();
}

uint32_t SelectHostAddress(uint32_t build10Address) {
    ChooseHostBuild();
    return HostBuildIndex == 1 ? build10Address : 0;
}

bool IsHostBuild10() { return SelectHostAddress(1) == 1; }
