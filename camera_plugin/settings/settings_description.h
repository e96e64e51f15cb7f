// What the camera plug-in makes of a settings file: whether it will be active, every setting
// with the value it will use and where that came from, and a warning for each line that does
// not do what it seems to. One description serves both the plug-in's start-up report and the
// settings inspector, so that the two always say the same. Free of Windows headers and
// streams: it builds into the plug-in (no exceptions) and natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "camera_plugin/settings/settings_reader.h"
#include "camera_plugin/settings/warning_catalogue.h"

struct SettingDescription {
    const char* key;
    std::string value;   // as the plug-in uses it: on/off, a number, a quoted text
    int line;            // the file line it came from; 0 when the file lacks the key
    std::string source;  // "line 3", or what the missing key gives: "not in file: off"
    std::string note;    // what the value means, when that is not plain (may be empty)
};

struct SettingsWarning {
    int line;  // 0 when the warning is about the file as a whole or a missing key
    WarningId id;
    std::string text;
};

struct SettingsDescription {
    bool active;          // bEnable is on: the plug-in installs its parts (in game 1.0)
    std::string verdict;  // "active: ..." or "inactive: bEnable is not on (why)"
    std::vector<SettingDescription> settings;  // in the order the plug-in reads them
    std::vector<SettingsWarning> warnings;     // in line order, repeats folded into one
    std::vector<SettingsWarning> notes;        // worth knowing, but nothing goes wrong
};

// The 21 model numbers as one row of the listing, "ModelID0 to ModelID20", its source naming
// the lines they came from and each number that is not 1.
SettingDescription ModelIdsRow(const SettingsDescription& description);

// The names a settings file saved by mistake takes: iii_kelvora.ini.txt (Notepad's, with
// Explorer hiding the .txt), iii_kelvora.ini.ini and iii_kelvora.txt.
constexpr const char* SettingsFileLookAlikes[] = {"iii_kelvora.ini.txt", "iii_kelvora.ini.ini",
                                                  "iii_kelvora.txt"};
// Whether a file name is one of them (letter case aside).
bool IsSettingsFileLookAlike(std::string_view name);
// The warning about such a file (its path as shown, its folder's separator last before the
// name), with whether the real iii_kelvora.ini lies beside it.
SettingsWarning SettingsFileLookAlikeWarning(const std::string& path, bool iniBeside);

// The verdict of a plug-in that stays inactive: "inactive: bEnable is not on (why)".
std::string InactiveVerdict(std::string_view why);

// A warning or note as the inspector and the start-up report print it after "warning: "
// or "note: ".
std::string FormatSettingsWarning(const SettingsWarning& warning);

// Describes a settings file read once (see ParseSettings). A file longer than the reader's
// limit gets a warning that says what the plug-in ignores.
SettingsDescription DescribeSettings(const ParsedSettings& parsed);
// The same for the text of a whole file.
SettingsDescription DescribeSettings(std::string_view text);
// No settings file at all: every setting as a missing key gives it, and what that means.
SettingsDescription DescribeMissingSettings();

// A file saved as UTF-16: a UTF-16 byte-order mark, or ASCII text with a zero byte beside
// nearly every character. The plug-in can read nothing of it.
bool LooksLikeUtf16(std::string_view text);
