// The one table of the settings file's keys: for each key its name, the field it fills, its
// kind and default, when a new value takes effect while the game runs, and the words the
// listing and the warnings use for it. The reader, the live reload, the describer, the
// start-up report, the inspector and the tests all loop over these rows; a new setting is
// one row here and the code that uses its field.
#pragma once

#include <string>
#include <string_view>

#include "camera_plugin/settings/settings_record.h"

enum class SettingKind { Bool, Float, KeyText, Int };

// When a new value in the file takes effect while the game runs (bLiveSettings): at once,
// for the settings the plug-in reads in every frame; after a restart, for those that only
// decide at start what is installed. keyWalk does both: a new key applies at once, but
// whether the walk key is installed at all (a key or none) is decided at start.
enum class SettingUse { WhileRunning, AtStart, WalkKey };

// The value warnings a key gets beyond those of its kind.
enum class ValueRule { Plain, FieldOfView, StickSensitivity, WalkKey };

struct SettingKey {
    const char* key;
    SettingKind kind;
    SettingUse use;
    ValueRule rule;
    // The field, by kind: a switch, a number, the text, or an index into ModelID.
    bool SettingsRecord::*flag;
    float SettingsRecord::*number;
    std::string SettingsRecord::*text;
    int model;
    // What a key not in the file gives: a switch's value (also for one without a value), and
    // the words of the settings listing ("not in file: off").
    bool onWhenMissing;
    const char* missingWords;
    // What the plug-in uses for a value it cannot read, in the warnings' words ("the plug-in
    // uses 1"); for a switch without a value, what follows "has no value and".
    const char* fallbackWords;
    // For a stick sensitivity: the direction the stick turns the camera ("up and down"), and
    // what a sensitivity of 0 means ("the right stick does not turn the camera up and down").
    const char* axisWords;
    const char* zeroWords;
};

constexpr int SettingKeyCount = 14 + ModelIdCount + 3;
extern const SettingKey SettingKeys[SettingKeyCount];

// The row of a key the plug-in reads, or null (keys are compared byte for byte).
const SettingKey* FindSettingKey(std::string_view key);
// The row of a field.
const SettingKey& SettingKeyOf(bool SettingsRecord::*flag);
const SettingKey& SettingKeyOf(float SettingsRecord::*number);
const SettingKey& SettingKeyOf(std::string SettingsRecord::*text);

// A key's field in a record: equal in two records, copied from one to another.
bool SameValue(const SettingKey& key, const SettingsRecord& a, const SettingsRecord& b);
void CopyValue(const SettingKey& key, const SettingsRecord& from, SettingsRecord& to);
// The value as the listing and the report show it: on or off, a number, a quoted text.
std::string ShownValue(const SettingKey& key, const SettingsRecord& record);
