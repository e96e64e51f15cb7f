// The installers of the camera plug-in in the order they run at process attach. Each tests
// its own settings; the order does not change the patched result (no two write the same
// byte), but the start-up report lists them as they ran.
#include "camera_plugin/startup/installers.h"

#include "camera_plugin/settings/settings_table.h"
#include "common/site_journal.h"

namespace {

constexpr void (*const InstallersInRunOrder[])() = {
    InstallAimGuardHook, InstallTorsoFix,  InstallPlayerUpdateHook, InstallPadOverrides,
    InstallControlsPage, InstallCrosshair, InstallAimingHook,       InstallCameraHooks,
};

}  // namespace

void RunInstallers() {
    for (void (*install)() : InstallersInRunOrder) install();
}

bool InstallGateOn(const char* name, bool SettingsRecord::*gate) {
    return InstallGate(name, Settings.*gate, SettingKeyOf(gate).key, " is off");
}
