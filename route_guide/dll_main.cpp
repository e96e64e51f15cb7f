// Process attach of the route guide: tell the host build by its signature, bind that
// build's host addresses, install the hooks and write the start-up report (gps.log).
#include <windows.h>

#include "common/game_versions.h"
#include "common/host_memory.h"
#include "common/host_range.h"
#include "common/report_summary.h"
#include "common/report_writer.h"
#include "common/site_journal.h"
#include "route_guide/guide_state.h"
#include "route_guide/host_bindings.h"
#include "route_guide/message_boxes.h"
#include "route_guide/radar_route.h"

// Zero until DllMain copies a build's column in; every host helper reads its address from here.
HostBindings Bindings{};

namespace {

constexpr uint32_t NopPatchSize = 5;

// Turns a hook's function pointer into the plain address that the write primitives take.
template <class Hook>
const void* RoutineAddress(Hook hook) {
    return reinterpret_cast<const void*>(hook);
}

// Writes one of two reports: for an unknown build, the signature found and the refusal; for a
// known build, the version, the sites another copy held, and one line per journal site with its
// group's name.
void WriteGuideStartupReport(HMODULE self, bool readable, uint32_t signature, const char* build) {
    StartupReport report;
    ReportHeading(report, self, "gps", "route guide plug-in");
    ReportSystem(report);
    // Reported in both cases, before anything about the game version.
    ReportOtherCopy(report, self);
    char bytes[16];
    FormatSignature(bytes, sizeof bytes, readable, signature);
    if (build == nullptr) {
        ReportLine(report, "game version: unknown (%s at 0x%06X; 1.0 has \"Rock\", 1.1 \"IPSI\")",
                   bytes, unsigned(HostSignatureAddress));
        ReportLine(report, "refused: nothing installed; message shown: \"%s\": the route guide "
                           "works only in versions 1.0 and 1.1 of the game; the game runs "
                           "without it", UnknownBuildMessage.text);
        PutSummaryFirst(report, self, "inactive: the game is not version 1.0 or 1.1 (or not "
                                      "GTA 3)", 0);
    } else {
        ReportLine(report, "game version: %s (signature %s at 0x%06X)", build, bytes,
                   unsigned(HostSignatureAddress));
        // Comes before the per-site lines, since DescribeJournalSite leaves sites held by another
        // copy unremarked.
        ReportSitesOfOtherCopy(report);
        ReportLine(report, "ready");
        ReportLine(report, "details: the places of the game the plug-in wrote "
                           "(address  bytes before -> after)");
        for (int i = 0; i < Journal.siteCount; ++i) {
            const JournalSite& site = Journal.sites[i];
            char text[320];
            DescribeJournalSite(site, text, sizeof text);
            // A site outside any group (group -1) gets empty parentheses.
            ReportLine(report, "  %s  (%s)", text,
                       site.group >= 0 ? Journal.groups[site.group].name : "");
        }
        char state[96];
        FormatText(state, sizeof state, "active in game version %s", build);
        PutSummaryFirst(report, self, state, 0);
    }
    if (FinishStartupReport(report, self) && build != nullptr) ArmFirstFrameCheck();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    // Detach and thread notifications do nothing, and TRUE is returned on every path, so the game
    // keeps loading even when the plug-in stays inactive.
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // In another program the signature's address may not be mapped: an unreadable signature
    // is an unknown build (0 matches neither build).
    const bool readable = IsHostRangeAccessible(HostSignatureAddress, 4, HostRangeAccess::Read);
    const uint32_t signature = readable ? HostVariable<volatile uint32_t>(HostSignatureAddress) : 0;
    const HostBindings* column;
    const GuidePatchSites* sites;
    const char* build;
    // Only an exact match picks a build; the 0 of an unreadable signature falls through to the
    // refusal.
    if (signature == HostSignatureBuild11) {
        column = &HostBindingsBuild11;
        sites = &GuidePatchSitesBuild11;
        build = GameVersion11Words;
    } else if (signature == HostSignatureBuild10) {
        column = &HostBindingsBuild10;
        sites = &GuidePatchSitesBuild10;
        build = GameVersion10Words;
    } else {
        // Nothing is bound or written on this path: Bindings stays all zero and the journal never
        // opens.
        MessageBoxA(nullptr, UnknownBuildMessage.text, UnknownBuildMessage.caption, MB_OK);
        WriteGuideStartupReport(self, readable, signature, nullptr);
        return TRUE;
    }
    // Bound before any write, because the hooks that the rewritten calls lead to reach the host
    // only through Bindings.
    Bindings = *column;
    OpenSiteJournal(self);
    // Each gate starts the group that the next write is journaled under, so every site line names
    // its installer.
    InstallGate("radar draw call", true);
    WriteHostCall(sites->radarDrawCall, RoutineAddress(&RadarDrawHook));
    InstallGate("radar frame call", true);
    WriteHostCall(sites->radarFrameCall, RoutineAddress(&RadarFrameHook));
    InstallGate("reset call", true);
    WriteHostCall(sites->resetCall, RoutineAddress(&ResetHook));
    InstallGate("NOP patch", true);
    FillHostNops(sites->nopPatch, NopPatchSize);
    // Closed before the report, so the journal holds only the writes made above.
    CloseSiteJournal();
    WriteGuideStartupReport(self, readable, signature, build);
    return TRUE;
}
