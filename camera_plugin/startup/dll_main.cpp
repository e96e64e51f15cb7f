// Process attach of the camera plug-in: settings, the pad bridge, the installers, then the
// start-up report.
#include <windows.h>

#include "camera_plugin/host/host_build.h"
#include "camera_plugin/host/pad_bridge.h"
#include "camera_plugin/settings/live_settings.h"
#include "camera_plugin/settings/settings_loading.h"
#include "camera_plugin/settings/settings_table.h"
#include "camera_plugin/startup/camera_report.h"
#include "camera_plugin/startup/installers.h"
#include "camera_plugin/startup/message_boxes.h"
#include "common/report_writer.h"
#include "common/site_journal.h"

// Only process attach does any work. Every other reason returns TRUE at once, and attach also
// returns TRUE, even on a refusal.
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // The build is chosen before IsHostBuild10 and the report's build lines read it.
    ChooseHostBuild();
    const SettingsSource settings = LoadSettings();
    // The pad bridge is bound whatever bEnable says, so the report can show the GInput binding for
    // every outcome.
    BindPadBridge();
    AttachOutcome outcome = AttachOutcome::Disabled;
    if (Settings.bEnable) {
        // Every patch site is a build-1.0 address: never patch another build.
        if (IsHostBuild10()) {
            // The journal is open only while the installers run, and only when a report will read
            // it.
            if (Settings.bStartupReport) OpenSiteJournal(self);
            RunInstallers();
            CloseSiteJournal();
            outcome = AttachOutcome::Installed;
        } else {
            char refusal[512];
            FormatText(refusal, sizeof refusal, RefusalMessage.text,
                       SettingKeyOf(&SettingsRecord::bEnable).key);
            MessageBoxA(nullptr, refusal, RefusalMessage.caption, MB_OK);
            outcome = AttachOutcome::Refused;
        }
    }
    // The report is written for every outcome, including Disabled and Refused.
    if (Settings.bStartupReport) WriteCameraStartupReport(self, settings, outcome);
    // The settings file is watched only when the installers ran.
    if (outcome == AttachOutcome::Installed && Settings.bLiveSettings) WatchSettingsFile(settings);
    return TRUE;
}
