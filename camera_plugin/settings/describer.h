// The describer's parts, shared by its two sources: settings_description.cpp (the file as a
// whole, the lines that are not keys, the verdict) and value_warnings.cpp (each key's value).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "camera_plugin/settings/settings_description.h"

// What is true of the file as a whole, found once and passed to every detector.
struct FileFacts {
    bool utf16 = false;        // the plug-in can read nothing of it
    bool crOnlyLines = false;  // CR-only line ends: the whole file is one line
    bool empty = false;        // no line the plug-in reads, and nothing cut off that explains it
    size_t kept = 0;           // the bytes the reader parses (within the limit)
    size_t ctrlZ = 0;          // where a Ctrl-Z ends the kept text; kept when there is none
    // The last line, when the file ends in the middle of it (no line end, no whole
    // setting): the entry; null when it ends as a file should.
    const SettingsEntry* unfinished = nullptr;
};

struct Describer {
    SettingsDescription description;
    FileFacts facts;
    std::vector<const SettingKey*> missingSticks;  // sensitivities the file lacks: one note

    void Add(int line, WarningId id, const WarningHoles& holes);

    // Each key's row of the listing, and the warnings about its value (value_warnings.cpp).
    void Settings(const SettingsFile& file, const SettingsRecord& record, bool warnAboutValues);

private:
    void Switch(const SettingKey& key, const SettingsEntry& entry, const SettingsRecord& record);
    void Number(const SettingKey& key, const SettingsEntry& entry, const SettingsRecord& record,
                std::string& note);
    void FieldOfView(const SettingKey& key, const SettingsEntry& entry, bool dynamic);
    void StickSensitivity(const SettingKey& key, const SettingsEntry& entry,
                          const SettingsRecord& record, std::string& note);
    void WholeNumber(const SettingKey& key, const SettingsEntry& entry, const SettingsRecord& record);
    void WalkKey(const SettingKey& key, const SettingsEntry& entry, const std::string& keyWalk,
                 std::string& note);
    void PartNumber(const SettingKey& key, const SettingsEntry& entry, size_t used,
                    const std::string& read, bool whole);
    bool LetterForDigit(const SettingKey& key, const SettingsEntry& entry, bool whole);
    bool ControlBytesInValue(const SettingKey& key, const SettingsEntry& entry,
                             const std::string& used);
    void MissingSticks();
};

// A value as a number's warning shows it: between double quotes, unless it holds some.
std::string Shown(std::string_view value);
// 1999998 -> "1,999,998".
std::string Grouped(uint64_t number);
