// Process attach of the route guide: tell the host build by its signature, bind that
// build's host addresses, install the hooks and write the start-up report (gps.log).
#include <windows.h>

#include <cstring>

#include "common/host_range.h"
#include "common/site_journal.h"
#include "common/startup_report.h"
#include "route_guide/guide_state.h"
#include "route_guide/host_bindings.h"
#include "route_guide/radar_route.h"

HostBindings Bindings{};

namespace {

constexpr const char* UnknownBuildMessage = "Unknown GTA 3 version";

// One store under PAGE_EXECUTE_READWRITE, the old protection put back. A range whose
// protection cannot be changed is left alone: writing it could fault.
bool StoreUnprotected(HostAddress address, const void* source, uint32_t size) {
    void* at = reinterpret_cast<void*>(uintptr_t(address));
    DWORD oldProtection = 0;
    if (!VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &oldProtection)) return false;
    std::memcpy(at, source, size);
    VirtualProtect(at, size, oldProtection, &oldProtection);
    return true;
}

template <class Hook>
const void* RoutineAddress(Hook hook) {
    return reinterpret_cast<const void*>(hook);
}

void WriteGuideStartupReport(HMODULE self, bool readable, uint32_t signature, const char* build) {
    StartupReport report;
    ReportHeading(report, self, "gps", "route guide plug-in");
    ReportOtherCopy(report, self);
    char bytes[16];
    FormatSignature(bytes, sizeof bytes, readable, signature);
    if (build == nullptr) {
        ReportLine(report, "game build: unknown (%s at 0x%06X; 1.0 has \"Rock\", 1.1 \"IPSI\")",
                   bytes, unsigned(HostSignatureAddress));
        ReportLine(report, "refused: nothing installed; message shown: \"%s\"", UnknownBuildMessage);
    } else {
        ReportLine(report, "game build: %s (%s at 0x%06X)", build, bytes,
                   unsigned(HostSignatureAddress));
        ReportLine(report, "sites:");
        for (int i = 0; i < Journal.siteCount; ++i) {
            const JournalSite& site = Journal.sites[i];
            char text[320];
            DescribeJournalSite(site, text, sizeof text);
            ReportLine(report, "  %s  (%s)", text,
                       site.group >= 0 ? Journal.groups[site.group].name : "");
        }
        ReportSitesOfOtherCopy(report);
        ReportLine(report, "ready");
    }
    if (FinishStartupReport(report, self) && build != nullptr) ArmFirstFrameCheck();
}

}  // namespace

// CALL rel32 at site to target; opcode and displacement each under their own protection.
void InstallCallHook(HostAddress site, const void* target) {
    const int entry = JournalSiteBegin(site, 5, SiteWrite::Call);
    const uint8_t opcode = 0xE8;
    const uint32_t displacement = uint32_t(uintptr_t(target)) - site - 5;
    const bool opcodeStored = StoreUnprotected(site, &opcode, 1);
    const bool displacementStored = StoreUnprotected(site + 1, &displacement, 4);
    const uint8_t refused = (opcodeStored ? 0 : ProtectionRefusedOpcode) |
                            (displacementStored ? 0 : ProtectionRefusedDisplacement);
    JournalSiteEnd(entry, refused, opcodeStored && displacementStored);
}

void InstallNopPatch(HostAddress site) {
    static constexpr uint8_t Nops[5] = {0x90, 0x90, 0x90, 0x90, 0x90};
    const int entry = JournalSiteBegin(site, 5, SiteWrite::Nops);
    const bool stored = StoreUnprotected(site, Nops, sizeof Nops);
    JournalSiteEnd(entry, stored ? ProtectionRefusedNone : ProtectionRefusedAll, stored);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // In another program the signature's address may not be mapped: an unreadable signature
    // is an unknown build (0 matches neither build).
    const bool readable = IsHostRangeAccessible(HostSignatureAddress, 4, HostRangeAccess::Read);
    const uint32_t signature = readable ? HostVariable<volatile uint32_t>(HostSignatureAddress) : 0;
    const HostBindings* column;
    const GuidePatchSites* sites;
    const char* build;
    if (signature == HostSignatureBuild11) {
        column = &HostBindingsBuild11;
        sites = &GuidePatchSitesBuild11;
        build = "1.1 (\"IPSI\")";
    } else if (signature == HostSignatureBuild10) {
        column = &HostBindingsBuild10;
        sites = &GuidePatchSitesBuild10;
        build = "1.0 (\"Rock\")";
    } else {
        MessageBoxA(nullptr, UnknownBuildMessage, "gps.asi", MB_OK);
        WriteGuideStartupReport(self, readable, signature, nullptr);
        return TRUE;
    }
    Bindings = *column;
    OpenSiteJournal(self);
    InstallGate("radar draw call", true, nullptr);
    InstallCallHook(sites->radarDrawCall, RoutineAddress(&RadarDrawHook));
    InstallGate("radar frame call", true, nullptr);
    InstallCallHook(sites->radarFrameCall, RoutineAddress(&RadarFrameHook));
    InstallGate("reset call", true, nullptr);
    InstallCallHook(sites->resetCall, RoutineAddress(&ResetHook));
    InstallGate("NOP patch", true, nullptr);
    InstallNopPatch(sites->nopPatch);
    CloseSiteJournal();
    WriteGuideStartupReport(self, readable, signature, build);
    return TRUE;
}
