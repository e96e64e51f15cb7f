#include "camera_plugin/host/host_build.h"

#include "common/host_range.h"

int32_t HostBuildIndex = -1;

BuildProbeReading BuildProbeReadings[BuildProbeRowCount];

namespace {

// Each probe address is an executable's entry point plus 5; the first match decides. A row
// whose four bytes are not mapped readable does not match: in another program the address
// may lie anywhere, and the plug-in must live to refuse.
void ProbeHostBuild() {
    HostBuildIndex = 0;
    for (int i = 0; i < BuildProbeRowCount; ++i) {
        const BuildSignatureRow& signature = BuildSignatureRows[i];
        BuildProbeReadings[i] = {signature.address, signature.index, signature.build, false, false, 0};
    }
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
    return HostBuildIndex == SupportedBuildIndex ? build10Address : 0;
}

bool IsHostBuild10() { return SelectHostAddress(1) == 1; }
