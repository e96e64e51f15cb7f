/*
 * Writes the camera plug-in's start-up report: the game build, every setting with its value,
 * source and note, the settings warnings and notes, look-alike settings files, the GInput binding,
 * and each installer's outcome. After a completed install, it also lists the sites each installer
 * wrote. WriteCameraStartupReport runs these sections in a fixed order into one StartupReport. It
 * then puts a summary line first and finishes the file. The summary depends on the attach outcome
 * and on how many installers ReportInstallers counted as not installed.
 */
#include "camera_plugin/startup/camera_report.h"

#include <algorithm>
#include <string>

#include "camera_plugin/host/host_build.h"
#include "camera_plugin/host/pad_bridge.h"
#include "camera_plugin/settings/settings_description.h"
#include "camera_plugin/settings/settings_table.h"
#include "common/report_summary.h"
#include "common/report_writer.h"
#include "common/site_journal.h"

namespace {

// Turns one probe reading into text through a fixed 16-char buffer, passing along whether its
// address was readable.
std::string SignatureBytes(const BuildProbeReading& row) {
    char text[16];
    FormatSignature(text, sizeof text, row.readable, row.value);
    return text;
}

// The version in a player's words; the signature for whoever helps.
void ReportGameBuild(StartupReport& report) {
    // BuildProbeReadings and BuildSignatureRows are indexed alike. The reading whose index matches
    // the chosen host build gives the address and bytes, and the signature row at the same i gives
    // the version words.
    for (int i = 0; i < BuildProbeRowCount; ++i) {
        const BuildProbeReading& row = BuildProbeReadings[i];
        if (row.index == HostBuildIndex) {
            ReportLine(report, "game version: %s (signature %s at 0x%06X)",
                       BuildSignatureRows[i].words, SignatureBytes(row).c_str(),
                       unsigned(row.address));
            return;
        }
    }
    // No reading matched the chosen build, so every probed address is listed with its build and
    // what was read there.
    ReportLine(report, "game version: unknown: none of the known signatures; the probe read");
    for (const BuildProbeReading& row : BuildProbeReadings)
        ReportLine(report, "  0x%06X (%s): %s", unsigned(row.address), row.build,
                   SignatureBytes(row).c_str());
}

// One aligned settings row: the key padded to 34 columns and the value to 12, then the source. The
// note follows in parentheses only when it is non-empty.
void ReportSetting(StartupReport& report, const char* key, const std::string& value,
                   const std::string& source, const std::string& note) {
    ReportLine(report, "  %-34s %-12s %s%s%s%s", key, value.c_str(), source.c_str(),
               note.empty() ? "" : "  (", note.c_str(), note.empty() ? "" : ")");
}

void ReportSettings(StartupReport& report, const SettingsSource& source,
                    const SettingsDescription& description) {
    char path[MAX_PATH];
    // The settings path is shown even when the file is missing, as the place that was looked for.
    ShownPath(source.path.c_str(), path, sizeof path);
    if (source.found)
        ReportLine(report, "settings: %s", path);
    else
        ReportLine(report, "settings: not found: defaults (looked for %s)", path);
    // The 21 model numbers share one line: those set to a model are named.
    bool modelsListed = false;
    // description.settings is indexed like SettingKeys. The first Int key met prints the single
    // combined row from ModelIdsRow in its place, and every later Int key prints nothing.
    for (int i = 0; i < SettingKeyCount; ++i) {
        const SettingDescription& setting = description.settings[size_t(i)];
        if (SettingKeys[i].kind != SettingKind::Int) {
            ReportSetting(report, setting.key, setting.value, setting.source, setting.note);
        } else if (!modelsListed) {
            const SettingDescription models = ModelIdsRow(description);
            ReportSetting(report, models.key, models.value, models.source, models.note);
            modelsListed = true;
        }
    }
    // "none" is printed only for warnings; an empty list of notes prints no line.
    if (description.warnings.empty()) ReportLine(report, "settings warnings: none");
    for (const SettingsWarning& warning : description.warnings)
        ReportLine(report, "warning: %s", FormatSettingsWarning(warning).c_str());
    for (const SettingsWarning& note : description.notes)
        ReportLine(report, "note: %s", FormatSettingsWarning(note).c_str());
}

// A settings file Notepad saved as iii_kelvora.ini.txt beside the one the plug-in reads (or
// instead of it): the plug-in never reads it, and Explorer hides the difference.
void ReportSettingsLookAlikes(StartupReport& report, const SettingsSource& source) {
    // The folder is the path up to where FileNameOf says the name starts, so any separator before
    // the name stays and a look-alike name can be appended directly.
    const std::wstring folder = source.path.substr(0, size_t(FileNameOf(source.path.c_str()) -
                                                             source.path.c_str()));
    for (const char* name : SettingsFileLookAlikes) {
        std::wstring path = folder;
        // Look-alike names are narrow, so each char is widened on its own.
        for (const char* c = name; *c != '\0'; ++c) path += wchar_t(*c);
        // A look-alike that does not exist is skipped silently. Each one present gives a warning
        // whose wording depends on whether the real file was found.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        char shown[MAX_PATH];
        ShownPath(path.c_str(), shown, sizeof shown);
        ReportWarning(report, "%s", SettingsFileLookAlikeWarning(shown, source.found).text.c_str());
    }
}

void ReportGInput(StartupReport& report) {
    PathText path = L"";
    // The path stays empty when GInputModule is null.
    if (GInputModule != nullptr) ModulePath(static_cast<HMODULE>(GInputModule), path);
    char module[MAX_PATH];
    ShownPath(FileNameOf(path), module, sizeof module);
    // PadBridgeBound is whatever BindPadBridge left at attach. Any value not listed here is
    // reported as not loaded before the plug-in.
    switch (PadBridgeBound) {
        case PadBridgeBinding::GInput:
            ReportLine(report, "GInput: %s found: pad input through GInput", module);
            break;
        case PadBridgeBinding::NoExport:
            ReportLine(report, "GInput: %s is loaded but has no interface export: no pad input "
                               "through GInput", module);
            break;
        case PadBridgeBinding::NoObject:
            ReportLine(report, "GInput: %s gave no interface: no pad input through GInput",
                       module);
            break;
        default:
            ReportLine(report, "GInput: not loaded before this plug-in: no pad input through "
                               "GInput");
            break;
    }
}

// One line for each installer; the bytes they changed come at the end, under "details".
int ReportInstallers(StartupReport& report, AttachOutcome outcome) {
    // When no installer ran, the journal is not read and the not-installed count is 0.
    if (outcome == AttachOutcome::Disabled) {
        ReportLine(report, "installers: none ran: %s is not on",
                   SettingKeyOf(&SettingsRecord::bEnable).key);
        return 0;
    }
    if (outcome == AttachOutcome::Refused) {
        ReportLine(report, "installers: none ran: the game is not version 1.0");
        return 0;
    }
    int notInstalled = 0;
    ReportLine(report, "installers, in the order they ran:");
    // Groups are listed in the order they ran. The subject and the reason are printed back to
    // back, so a key and " is off" read as one phrase.
    for (int g = 0; g < Journal.groupCount; ++g) {
        const JournalGroup& group = Journal.groups[g];
        if (group.installed) {
            ReportLine(report, "  %s: installed", group.name);
        } else {
            ReportLine(report, "  %s: not installed (%s%s)", group.name, group.whyNotSubject,
                       group.whyNot);
            ++notInstalled;
        }
    }
    ReportSitesOfOtherCopy(report);
    // The count feeds SummaryState's wording.
    return notInstalled;
}

void ReportSiteDetails(StartupReport& report) {
    ReportLine(report, "details: the places of the game each installer wrote "
                       "(address  bytes before -> after)");
    for (int g = 0; g < Journal.groupCount; ++g) {
        ReportLine(report, "  %s:", Journal.groups[g].name);
        // Two sites to a line where both are short and unremarkable, to keep the report
        // short enough to paste.
        std::string pending;
        for (int i = 0; i < Journal.siteCount; ++i) {
            const JournalSite& site = Journal.sites[i];
            if (site.group != g) continue;
            char text[320];
            DescribeJournalSite(site, text, sizeof text);
            // A site is plain when it was written, no protection change was refused, it has no
            // holder or only the other copy holds it, and it is at most 5 bytes. Any other site
            // gets a line of its own.
            const bool plain = site.written && site.protectionRefused == ProtectionRefusedNone &&
                               (site.holder[0] == '\0' || site.heldByOtherCopy) &&
                               site.size <= 5;
            // A non-plain site first flushes any waiting plain one, so the listing keeps journal
            // order.
            if (!plain) {
                if (!pending.empty()) ReportLine(report, "    %s", pending.c_str());
                pending.clear();
                ReportLine(report, "    %s", text);
            } else if (pending.empty()) {
                pending = text;
            } else {
                // The first site of a pair is padded to 41 columns so the pairs line up. For
                // example, plain, plain, other, plain prints a pair, then the other site, then the
                // last one alone after the loop.
                ReportLine(report, "    %-41s   %s", pending.c_str(), text);
                pending.clear();
            }
        }
        if (!pending.empty()) ReportLine(report, "    %s", pending.c_str());
    }
    // Sites beyond those listed are only given as a count.
    if (Journal.sitesNotListed > 0)
        ReportLine(report, "  (%d more sites written, not listed)", Journal.sitesNotListed);
}

// What the summary says the plug-in is doing.
std::string SummaryState(AttachOutcome outcome, const SettingsDescription& description,
                         int notInstalled) {
    // For Installed with 2 of 9 groups not installed, this gives "active in game version 1.0, but
    // 2 of 9 installers did not install (see below)". Disabled reuses the settings verdict, and
    // Refused falls through to name the build.
    switch (outcome) {
        case AttachOutcome::Installed:
            if (notInstalled == 0) return "active in game version 1.0";
            return "active in game version 1.0, but " + std::to_string(notInstalled) + " of " +
                   std::to_string(Journal.groupCount) + " installers did not install (see below)";
        case AttachOutcome::Disabled:
            return description.verdict;
        case AttachOutcome::Refused:
            break;
    }
    // Finds the signature row of the chosen build. A row marked otherGame names a different game,
    // not a different version of this one.
    for (int i = 0; i < BuildProbeRowCount; ++i) {
        const BuildSignatureRow& row = BuildSignatureRows[i];
        if (row.index != HostBuildIndex) continue;
        if (row.otherGame)
            return std::string("inactive: this is ") + row.words +
                   ", and the plug-in works only in GTA 3 version 1.0";
        return std::string("inactive: this is game version ") + row.words +
               ", and the plug-in works only in version 1.0";
    }
    // Reached when no row matches HostBuildIndex.
    return "inactive: the game's version is unknown (none of the known signatures), and the "
           "plug-in works only in version 1.0";
}

}  // namespace

void WriteCameraStartupReport(HMODULE self, const SettingsSource& settings, AttachOutcome outcome) {
    // Settings found on disk are described from their parsed values; otherwise the description for
    // a missing file is used.
    const SettingsDescription description =
        settings.found ? DescribeSettings(settings.parsed) : DescribeMissingSettings();
    StartupReport report;
    ReportHeading(report, self, "iii_kelvora", "camera and controls plug-in");
    ReportSystem(report);
    ReportOtherCopy(report, self);
    ReportGameBuild(report);
    ReportSettings(report, settings, description);
    ReportSettingsLookAlikes(report, settings);
    ReportGInput(report);
    const int notInstalled = ReportInstallers(report, outcome);
    // Site details are written only for Installed, the one outcome in which installers ran.
    switch (outcome) {
        case AttachOutcome::Installed:
            ReportLine(report, "ready");
            ReportSiteDetails(report);
            break;
        case AttachOutcome::Disabled:
            ReportLine(report, "%s, so nothing in the game was changed",
                       description.verdict.c_str());
            break;
        case AttachOutcome::Refused:
            ReportLine(report, "refused: the game is not version 1.0, so nothing was changed; "
                               "a message box told the player");
            break;
    }
    // The summary is placed first only after every section is written, because it needs
    // notInstalled. Only warnings are counted here, not notes.
    PutSummaryFirst(report, self, SummaryState(outcome, description, notInstalled).c_str(),
                    int(description.warnings.size()));
    // The first-frame check is armed only when the report was finished and the installers ran.
    if (FinishStartupReport(report, self) && outcome == AttachOutcome::Installed)
        ArmFirstFrameCheck();
}
