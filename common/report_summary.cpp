/*
 * Builds the two lines a helper reads first. The summary is composed after everything else and
 * then moved to the top with PutLineFirst. The system line reads the true Windows version, and
 * Wine's version where there is one, through ntdll exports looked up by name, so a missing export
 * leaves fallback text instead of stopping the load.
 */
#include "common/report_summary.h"

#include "common/loaded_modules.h"
#include "common/program_files.h"

namespace {

// RtlGetVersion tells the true version; GetVersionEx answers what the program's manifest
// asks for (the game has none, so 6.2 on every Windows since 8).
struct WindowsVersion {
    // Laid out as RTL_OSVERSIONINFOW, whose first field must hold the structure's size before
    // RtlGetVersion fills it.
    ULONG size, major, minor, build, platform;
    WCHAR servicePack[128];
};
using RtlGetVersionRoutine = LONG(WINAPI*)(WindowsVersion*);
using WineGetVersionRoutine = const char*(__cdecl*)();

}  // namespace

void PutSummaryFirst(StartupReport& report, HMODULE self, const char* state, int extraWarnings) {
    char mods[512], warnings[32];
    const int modCount = ListGameFolderModules(self, mods, sizeof mods);
    // extraWarnings adds findings the report lists without ReportWarning; one warning reads "1
    // warning", three read "3 warnings".
    const int warningCount = report.warnings + extraWarnings;
    if (warningCount == 0)
        FormatText(warnings, sizeof warnings, "no warnings");
    else
        FormatText(warnings, sizeof warnings, "%d warning%s", warningCount,
                   warningCount == 1 ? "" : "s");
    char line[1024];
    // The mod list may have been cut to fit mods, but modCount still counts every file.
    if (modCount == 0)
        FormatText(line, sizeof line, "summary: %s; %s; no other mods loaded before it", state,
                   warnings);
    else
        FormatText(line, sizeof line, "summary: %s; %s; other mods loaded before it: %s", state,
                   warnings, mods);
    PutLineFirst(report, line);
}

void ReportSystem(StartupReport& report) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    WindowsVersion version{};
    version.size = sizeof version;
    char windows[96] = "Windows (version unknown)";
    const auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionRoutine>(
                                        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                                  : nullptr;
    // RtlGetVersion returns 0 (STATUS_SUCCESS) on success; any other answer keeps "version
    // unknown".
    if (getVersion != nullptr && getVersion(&version) == 0)
        FormatText(windows, sizeof windows, "Windows %lu.%lu build %lu", version.major,
                   version.minor, version.build);
    // Players on Linux and on handhelds run the game in Wine; helpers need to know.
    const auto wineVersion = ntdll ? reinterpret_cast<WineGetVersionRoutine>(
                                         reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                                   : nullptr;
    // wine_get_version is exported only by Wine's ntdll, so finding it is the test for Wine; on
    // Windows the lookup fails and wine stays empty.
    char wine[64] = "";
    if (wineVersion != nullptr) FormatText(wine, sizeof wine, " (in Wine %s)", wineVersion());
    PathText game;
    if (ModulePath(nullptr, game) && UnderProgramFiles(game))
        ReportLine(report, "system: %s%s; game folder under Program Files: files saved there "
                           "without administrator rights may go to VirtualStore instead (see "
                           "\"Program Files\" in the guide)", windows, wine);
    else
        ReportLine(report, "system: %s%s; game folder not under Program Files", windows, wine);
}
