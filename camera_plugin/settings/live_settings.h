// Tuning while the game runs: with bLiveSettings on, the plug-in looks at iii_kelvora.ini
// about once a second (its last-write time and size, one call) and takes a saved file up
// once it has stopped changing, so that a player can save in Notepad, switch back to the
// game and see the change within about two seconds. Each settings file reload is added to
// the start-up report.
#pragma once

#include "camera_plugin/settings/settings_loading.h"
#include "common/site_journal.h"

// Milliseconds between two looks at the file.
constexpr unsigned LiveSettingsLookIntervalMs = 1000;

// Set while the file is watched: bLiveSettings was on at start and the plug-in installed its
// parts.
extern bool LiveSettingsWatched;

// Starts watching the file the settings at start came from.
void WatchSettingsFile(const SettingsSource& source);

// Looks at the file when a look is due. A frame without a look makes no file access and
// no allocation: it reads the clock once.
void LookAtSettingsWhenDue();

// What every per-frame entry of the plug-in does first: the first frame's check of the
// sites, and a look at the settings file when one is due.
inline void BeginFrameEntry() {
    CheckSitesOnFirstFrame();
    if (LiveSettingsWatched) LookAtSettingsWhenDue();
}
