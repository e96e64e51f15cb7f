// The camera plug-in's options record, one field for each key of iii_kelvora.ini. Free of
// Windows headers: the same source builds natively for tests, the fuzzer and tools.
#pragma once

#include <cstdint>
#include <string>

constexpr int ModelIdCount = 21;

// Options of the camera plug-in, named after their keys in iii_kelvora.ini and read in this
// order (the settings table, settings_table.cpp, holds each key's name, kind and default).
// All zero (and keyWalk empty) until the settings are loaded.
struct SettingsRecord {
    bool bEnable;
    bool bProcess_FollowPed;
    bool bProcess_FollowVeh;
    float fRightStickVerticalSensitivity;
    float fRightStickHorizontalSensitivity;
    bool bControlVehParts;
    bool bForceAutoAim;
    bool bTorsoFix;
    bool bNoAutoFoc;
    std::string keyWalk;
    bool bIVOnFootCamera;
    bool bIVVehicleCamera;
    bool bDynamicFOV;
    float fFOV;
    int32_t ModelID[ModelIdCount];  // keys ModelID0 to ModelID20
    bool bStartupReport;            // on unless the file switches it off
    bool bLiveSettings;             // the file is taken up again when it is saved
    bool bFpsIndependentStick;      // the right stick turns the cameras per second
};

// The settings in force. Filled at process attach; with bLiveSettings on a saved file
// replaces those read in every frame.
extern SettingsRecord Settings;
