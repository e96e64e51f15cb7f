// The camera plug-in's start-up report, iii_kelvora.log beside the plug-in: the game build,
// the settings with their sources and warnings, GInput, and every installer with the sites
// it wrote. Written at the end of process attach unless bStartupReport is off.
#pragma once

#include <windows.h>

#include "camera_plugin/settings/settings_loading.h"

enum class AttachOutcome { Installed, Disabled, Refused };

// Writes the report; when it was written and the installers ran, the first frame adds
// which of the plug-in's sites another module has taken since.
void WriteCameraStartupReport(HMODULE self, const SettingsSource& settings, AttachOutcome outcome);
