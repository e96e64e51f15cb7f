// Every installer of the camera plug-in. Each tests its own settings and patches the host.
#pragma once

#include "camera_plugin/settings/settings_record.h"

void InstallCameraHooks();
void InstallAimingHook();
void InstallCrosshair();
void InstallControlsPage();
void InstallPadOverrides();
void InstallPlayerUpdateHook();
void InstallTorsoFix();
void InstallAimGuardHook();

// Runs every installer once, in their order (installers.cpp).
void RunInstallers();

// Starts the journal group of an installer (or a part of one) that a switch of the settings
// gates, and returns the switch: "crosshair: not installed (bProcess_FollowPed is off)".
bool InstallGateOn(const char* name, bool SettingsRecord::*gate);
