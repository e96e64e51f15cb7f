#include "camera_plugin/startup/camera_report.h"

#include <algorithm>
#include <string>

#include "camera_plugin/host/host_build.h"
#include "camera_plugin/host/pad_bridge.h"
#include "camera_plugin/settings/settings_description.h"
#include "camera_plugin/settings/settings_table.h"
#include "common/site_journal.h"
#include "common/report_writer.h"

namespace {

std::string SignatureBytes(const BuildProbeReading& row) {
    char text[16];
    FormatSignature(text, sizeof text, row.readable, row.value);
    return text;
}

void ReportGameBuild(StartupReport& report) {
    for (const BuildProbeReading& row : BuildProbeReadings) {
        if (row.index == HostBuildIndex) {
            ReportLine(report, "game build: %s (signature %s at 0x%06X)", row.build,
                       SignatureBytes(row).c_str(), unsigned(row.address));
            return;
        }
    }
    ReportLine(report, "game build: unknown: no known signature; the probe read");
    for (const BuildProbeReading& row : BuildProbeReadings)
        ReportLine(report, "  0x%06X (%s): %s", unsigned(row.address), row.build,
                   SignatureBytes(row).c_str());
}

void ReportSetting(StartupReport& report, const char* key, const std::string& value,
                   const std::string& source, const std::string& note) {
    ReportLine(report, "  %-34s %-12s %s%s%s%s", key, value.c_str(), source.c_str(),
               note.empty() ? "" : "  (", note.c_str(), note.empty() ? "" : ")");
}

SettingsDescription ReportSettings(StartupReport& report, const SettingsSource& source) {
    char path[MAX_PATH];
    ShownPath(source.path.c_str(), path, sizeof path);
    if (source.found)
        ReportLine(report, "settings: %s", path);
    else
        ReportLine(report, "settings: not found: defaults (looked for %s)", path);
    SettingsDescription description =
        source.found ? DescribeSettings(source.parsed) : DescribeMissingSettings();
    // The 21 model numbers share one line: those set to a model are named. The listing's rows
    // are the table's, in its order.
    std::string models;
    int firstLine = 0, lastLine = 0;
    const SettingDescription* firstModel = nullptr;
    for (int i = 0; i < SettingKeyCount; ++i) {
        const SettingDescription& setting = description.settings[i];
        if (SettingKeys[i].kind != SettingKind::Int) continue;
        if (firstModel == nullptr) firstModel = &setting;
        if (setting.line > 0) {
            if (firstLine == 0) firstLine = setting.line;
            lastLine = std::max(lastLine, setting.line);
        }
        if (setting.value != "1")
            models += (models.empty() ? ", except " : ", ") + std::string(setting.key) + " = " +
                      setting.value + " (" + setting.source + ")";
    }
    for (int i = 0; i < SettingKeyCount; ++i) {
        const SettingDescription& setting = description.settings[i];
        if (SettingKeys[i].kind != SettingKind::Int) {
            ReportSetting(report, setting.key, setting.value, setting.source, setting.note);
        } else if (&setting == firstModel) {
            const std::string modelSource =
                firstLine == 0          ? setting.source
                : firstLine == lastLine ? "line " + std::to_string(firstLine)
                                        : "lines " + std::to_string(firstLine) + " to " +
                                              std::to_string(lastLine);
            ReportSetting(report, "ModelID0 to ModelID20", "1", modelSource + models, "");
        }
    }
    if (description.warnings.empty()) ReportLine(report, "settings warnings: none");
    for (const SettingsWarning& warning : description.warnings)
        ReportLine(report, "warning: %s", FormatSettingsWarning(warning).c_str());
    for (const SettingsWarning& note : description.notes)
        ReportLine(report, "note: %s", FormatSettingsWarning(note).c_str());
    return description;
}

void ReportGInput(StartupReport& report) {
    PathText path = L"";
    if (GInputModule != nullptr) ModulePath(static_cast<HMODULE>(GInputModule), path);
    char module[MAX_PATH];
    ShownPath(FileNameOf(path), module, sizeof module);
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

void ReportInstallers(StartupReport& report, AttachOutcome outcome) {
    if (outcome == AttachOutcome::Disabled) {
        ReportLine(report, "installers: none ran: %s is not on",
                   SettingKeyOf(&SettingsRecord::bEnable).key);
        return;
    }
    if (outcome == AttachOutcome::Refused) {
        ReportLine(report, "installers: none ran: the game is not version 1.0");
        return;
    }
    ReportLine(report, "installers, in the order they ran:");
    for (int g = 0; g < Journal.groupCount; ++g) {
        const JournalGroup& group = Journal.groups[g];
        if (group.installed)
            ReportLine(report, "  %s: installed", group.name);
        else
            ReportLine(report, "  %s: not installed (%s%s)", group.name, group.whyNotSubject,
                       group.whyNot);
        // Two sites to a line where both are short and unremarkable, to keep the report
        // short enough to paste.
        std::string pending;
        for (int i = 0; i < Journal.siteCount; ++i) {
            const JournalSite& site = Journal.sites[i];
            if (site.group != g) continue;
            char text[320];
            DescribeJournalSite(site, text, sizeof text);
            const bool plain = site.written && site.protectionRefused == ProtectionRefusedNone &&
                               (site.holder[0] == '\0' || site.heldByOtherCopy) &&
                               site.size <= 5;
            if (!plain) {
                if (!pending.empty()) ReportLine(report, "    %s", pending.c_str());
                pending.clear();
                ReportLine(report, "    %s", text);
            } else if (pending.empty()) {
                pending = text;
            } else {
                ReportLine(report, "    %-41s   %s", pending.c_str(), text);
                pending.clear();
            }
        }
        if (!pending.empty()) ReportLine(report, "    %s", pending.c_str());
    }
    if (Journal.sitesNotListed > 0)
        ReportLine(report, "  (%d more sites written, not listed)", Journal.sitesNotListed);
    ReportSitesOfOtherCopy(report);
}

}  // namespace

void WriteCameraStartupReport(HMODULE self, const SettingsSource& settings, AttachOutcome outcome) {
    StartupReport report;
    ReportHeading(report, self, "iii_kelvora", "camera and controls plug-in");
    ReportOtherCopy(report, self);
    ReportGameBuild(report);
    const SettingsDescription description = ReportSettings(report, settings);
    ReportGInput(report);
    ReportInstallers(report, outcome);
    switch (outcome) {
        case AttachOutcome::Installed:
            ReportLine(report, "ready");
            break;
        case AttachOutcome::Disabled:
            ReportLine(report, "%s, so nothing in the game was changed",
                       description.verdict.c_str());
            break;
        case AttachOutcome::Refused:
            ReportLine(report, "refused: the game is not version 1.0; message shown: \"%s\"",
                       RefusalMessage);
            break;
    }
    if (FinishStartupReport(report, self) && outcome == AttachOutcome::Installed)
        ArmFirstFrameCheck();
}
