/*
 * Defines the one table of settings rows, in the order the reader fills the record, and the
 * operations that work on a row's field in a record. Each row reaches its field through exactly
 * one of three member pointers or a ModelID index, chosen by its kind; the other pointers stay
 * null and the index -1. Every helper below switches on the kind to pick that member, so callers
 * can loop over rows without knowing the field's type. Switches, stick sensitivities and model
 * numbers are built by one function and two macros, so each such row's words follow from its
 * default.
 */
#include "camera_plugin/settings/settings_table.h"

#include <cstdio>
#include <cstring>

#include "camera_plugin/camera/camera_rules.h"
#include "camera_plugin/settings/odd_characters.h"

SettingsRecord Settings;

namespace {

// One flag drives the value and both phrases: bStartupReport passes true and gets "not in file:
// on" and "stays on", every other switch the off pair.
constexpr SettingKey Switch(const char* key, bool SettingsRecord::*flag, SettingUse use,
                            bool onWhenMissing = false) {
    return {key,     SettingKind::Bool, use,
            ValueRule::Plain, flag,   nullptr,
            nullptr, -1,      onWhenMissing,
            onWhenMissing ? "not in file: on" : "not in file: off",
            onWhenMissing ? "stays on" : "reads as off",
            nullptr, nullptr};
}

// Joins string literals at compile time, so axis must be a literal: "up and down" gives "the right
// stick does not turn the camera up and down", used after "the plug-in uses 0, so " in the
// fallback words and alone as the zero words.
#define KELVORA_STICK_ZERO(axis) "the right stick does not turn the camera " axis
#define KELVORA_STICK(key, field, axis)                                                     \
    SettingKey {                                                                           \
        key, SettingKind::Float, SettingUse::WhileRunning, ValueRule::StickSensitivity,    \
            nullptr, &SettingsRecord::field, nullptr, -1, false, "not in file: 0",          \
            "the plug-in uses 0, so " KELVORA_STICK_ZERO(axis), axis, KELVORA_STICK_ZERO(axis) \
    }
// #n turns the number into the key's digits, so KELVORA_MODEL(7) gives key "ModelID7" and ModelID
// index 7; n must lie from 0 to 20 to index the array.
#define KELVORA_MODEL(n)                                                                   \
    SettingKey {                                                                           \
        "ModelID" #n, SettingKind::Int, SettingUse::WhileRunning, ValueRule::Plain, nullptr, \
            nullptr, nullptr, n, false, "not in file: 1", "the plug-in uses 1", nullptr,      \
            nullptr                                                                        \
    }

}  // namespace

// In the order the plug-in reads them (the record's): bDynamicFOV before fFOV, whose rule
// depends on it.
const SettingKey SettingKeys[SettingKeyCount] = {
    Switch("bEnable", &SettingsRecord::bEnable, SettingUse::AtStart),
    Switch("bProcess_FollowPed", &SettingsRecord::bProcess_FollowPed, SettingUse::AtStart),
    Switch("bProcess_FollowVeh", &SettingsRecord::bProcess_FollowVeh, SettingUse::AtStart),
    KELVORA_STICK("fRightStickVerticalSensitivity", fRightStickVerticalSensitivity, "up and down"),
    KELVORA_STICK("fRightStickHorizontalSensitivity", fRightStickHorizontalSensitivity,
                  "left and right"),
    Switch("bControlVehParts", &SettingsRecord::bControlVehParts, SettingUse::WhileRunning),
    Switch("bForceAutoAim", &SettingsRecord::bForceAutoAim, SettingUse::WhileRunning),
    Switch("bTorsoFix", &SettingsRecord::bTorsoFix, SettingUse::AtStart),
    Switch("bNoAutoFoc", &SettingsRecord::bNoAutoFoc, SettingUse::WhileRunning),
    {"keyWalk", SettingKind::KeyText, SettingUse::WalkKey, ValueRule::WalkKey, nullptr, nullptr,
     &SettingsRecord::keyWalk, -1, false, "not in file: no walk key", "no walk key", nullptr,
     nullptr},
    Switch("bIVOnFootCamera", &SettingsRecord::bIVOnFootCamera, SettingUse::WhileRunning),
    Switch("bIVVehicleCamera", &SettingsRecord::bIVVehicleCamera, SettingUse::WhileRunning),
    Switch("bDynamicFOV", &SettingsRecord::bDynamicFOV, SettingUse::WhileRunning),
    {"fFOV", SettingKind::Float, SettingUse::WhileRunning, ValueRule::FieldOfView, nullptr,
     &SettingsRecord::fFOV, nullptr, -1, false, "not in file: 70",
     "the plug-in uses the game's 70 degrees", nullptr, nullptr},
    KELVORA_MODEL(0),  KELVORA_MODEL(1),  KELVORA_MODEL(2),  KELVORA_MODEL(3),
    KELVORA_MODEL(4),  KELVORA_MODEL(5),  KELVORA_MODEL(6),  KELVORA_MODEL(7),
    KELVORA_MODEL(8),  KELVORA_MODEL(9),  KELVORA_MODEL(10), KELVORA_MODEL(11),
    KELVORA_MODEL(12), KELVORA_MODEL(13), KELVORA_MODEL(14), KELVORA_MODEL(15),
    KELVORA_MODEL(16), KELVORA_MODEL(17), KELVORA_MODEL(18), KELVORA_MODEL(19),
    KELVORA_MODEL(20),
    Switch("bStartupReport", &SettingsRecord::bStartupReport, SettingUse::AtStart, true),
    Switch("bLiveSettings", &SettingsRecord::bLiveSettings, SettingUse::AtStart),
    Switch("bFpsIndependentStick", &SettingsRecord::bFpsIndependentStick,
           SettingUse::WhileRunning),
};

#undef KELVORA_MODEL
#undef KELVORA_STICK
#undef KELVORA_STICK_ZERO

// A linear scan that compares bytes against each row's C string; the first matching row is
// returned, and a key no row names gives null.
const SettingKey* FindSettingKey(std::string_view key) {
    for (const SettingKey& row : SettingKeys)
        if (key == row.key) return &row;
    return nullptr;
}

// Rows of other kinds hold a null flag, so only a switch's row can match a real member pointer;
// row 0 is returned when nothing matches.
const SettingKey& SettingKeyOf(bool SettingsRecord::*flag) {
    for (const SettingKey& row : SettingKeys)
        if (row.flag == flag) return row;
    return SettingKeys[0];  // every switch has a row
}

const SettingKey& SettingKeyOf(float SettingsRecord::*number) {
    for (const SettingKey& row : SettingKeys)
        if (row.number == number) return row;
    return SettingKeys[0];  // every number has a row
}

const SettingKey& SettingKeyOf(std::string SettingsRecord::*text) {
    for (const SettingKey& row : SettingKeys)
        if (row.text == text) return row;
    return SettingKeys[0];  // every text has a row
}

bool SameValue(const SettingKey& key, const SettingsRecord& a, const SettingsRecord& b) {
    switch (key.kind) {
        case SettingKind::Bool: return a.*key.flag == b.*key.flag;
        // The same float, bit for bit: a camera could tell any other apart.
        case SettingKind::Float:
            // Bitwise comparison makes 0.0 and -0.0 differ, and makes a NaN equal to a NaN with
            // the same bits.
            return std::memcmp(&(a.*key.number), &(b.*key.number), sizeof(float)) == 0;
        case SettingKind::KeyText: return a.*key.text == b.*key.text;
        case SettingKind::Int: return a.ModelID[key.model] == b.ModelID[key.model];
    }
    // Reached only for a kind outside the four cases.
    return true;
}

void CopyValue(const SettingKey& key, const SettingsRecord& from, SettingsRecord& to) {
    switch (key.kind) {
        case SettingKind::Bool: to.*key.flag = from.*key.flag; break;
        case SettingKind::Float: to.*key.number = from.*key.number; break;
        case SettingKind::KeyText: to.*key.text = from.*key.text; break;
        case SettingKind::Int: to.ModelID[key.model] = from.ModelID[key.model]; break;
    }
}

// The 32-byte buffer holds any %g text of a float; %g keeps six significant digits, so 70 shows as
// "70" and 0.1f as "0.1".
std::string ShownValue(const SettingKey& key, const SettingsRecord& record) {
    char text[32];
    switch (key.kind) {
        case SettingKind::Bool: return record.*key.flag ? "on" : "off";
        case SettingKind::Float:
            std::snprintf(text, sizeof text, "%g", double(record.*key.number));
            return text;
        // The walk key's text goes through Printable before the quotes are added around it.
        case SettingKind::KeyText: return "\"" + Printable(record.*key.text) + "\"";
        case SettingKind::Int: return std::to_string(record.ModelID[key.model]);
    }
    // Reached only for a kind outside the four cases; gives an empty text.
    return {};
}
