// Any bytes as iii_kelvora.ini: the reader must parse them by its grammar without crashing,
// reading out of bounds or undefined behaviour, and keep the promises of its rules:
// - only the five spellings 0, false, FALSE, no and NO read as false; any other value
//   that is not empty reads as true, and an empty value reads as none;
// - a walk key text of two characters or fewer (counted up to its first NUL) gives no key;
// - entries come in file order, each from a line of its own: line numbers increase;
// - the first occurrence of a key wins, for the lookup and for the settings record;
// and the description the inspector and the start-up report give is made from any bytes too,
// in printable ASCII.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "camera_plugin/startup/settings_description.h"
#include "camera_plugin/startup/settings_file.h"

namespace {

[[noreturn]] void Broken(const char* promise, std::string_view detail) {
    std::string shown;
    for (char c : detail.substr(0, 200)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    std::fprintf(stderr, "settings reader broke a promise: %s (\"%s\")\n", promise, shown.c_str());
    std::abort();
}

bool IsFalseSpelling(std::string_view value) {
    for (const char* spelling : {"0", "false", "FALSE", "no", "NO"})
        if (value == spelling) return true;
    return false;
}

void CheckBool(const SettingsEntry& entry) {
    bool flag = true;
    const bool read = ReadBool(entry, flag);
    if (read != !entry.value.empty())
        Broken("an empty value reads as none, any other as a value", entry.value);
    if (read && flag == IsFalseSpelling(entry.value))
        Broken("a value reads as false exactly for the five spellings", entry.value);
}

void CheckWalkKey(std::string_view text) {
    const size_t shown = text.find('\0');
    const size_t length = shown == std::string_view::npos ? text.size() : shown;
    if (length <= 2 && WalkKeyCode(text) != 0)
        Broken("a walk key of two characters or fewer gives no key", text);
}

// The first entry of the file with this key, found without the reader's lookup.
const SettingsEntry* FirstWithKey(const SettingsFile& file, std::string_view key) {
    for (const SettingsEntry& entry : file.entries)
        if (!entry.missing && entry.key == key) return &entry;
    return nullptr;
}

struct BoolSetting {
    const char* key;
    bool SettingsRecord::*field;
};
constexpr BoolSetting BoolSettings[] = {
    {"bEnable", &SettingsRecord::bEnable},
    {"bProcess_FollowPed", &SettingsRecord::bProcess_FollowPed},
    {"bProcess_FollowVeh", &SettingsRecord::bProcess_FollowVeh},
    {"bControlVehParts", &SettingsRecord::bControlVehParts},
    {"bForceAutoAim", &SettingsRecord::bForceAutoAim},
    {"bTorsoFix", &SettingsRecord::bTorsoFix},
    {"bNoAutoFoc", &SettingsRecord::bNoAutoFoc},
    {"bIVOnFootCamera", &SettingsRecord::bIVOnFootCamera},
    {"bIVVehicleCamera", &SettingsRecord::bIVVehicleCamera},
    {"bDynamicFOV", &SettingsRecord::bDynamicFOV},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsFile file = ParseSettingsText(text);

    int previousLine = 0;
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    for (const SettingsEntry& entry : file.entries) {
        if (entry.lineNumber <= previousLine || entry.lineNumber > lines)
            Broken("line numbers increase from 1, one entry a line", entry.key);
        previousLine = entry.lineNumber;
        CheckBool(entry);
        ReadFloat(entry, 0.0f);
        ReadInt(entry);
        ReadString(entry, std::string());
        if (&FindOrAddEntry(file, entry.key) != FirstWithKey(file, entry.key))
            Broken("the lookup finds a key's first occurrence", entry.key);
    }

    // The record from the first occurrence of each key (kept before the lookups below
    // append the missing ones).
    const SettingsEntry* firsts[std::size(BoolSettings)];
    for (size_t i = 0; i < std::size(BoolSettings); ++i)
        firsts[i] = FirstWithKey(file, BoolSettings[i].key);
    SettingsRecord record{};
    ApplySettingsFile(file, record);
    for (size_t i = 0; i < std::size(BoolSettings); ++i) {
        const bool expected =
            firsts[i] != nullptr && !firsts[i]->value.empty() && !IsFalseSpelling(firsts[i]->value);
        if (record.*BoolSettings[i].field != expected)
            Broken("the record takes a key's first occurrence", BoolSettings[i].key);
    }

    CheckWalkKey(record.keyWalk);
    CheckWalkKey(text);
    for (size_t length = 0; length <= 3 && length <= size; ++length)
        CheckWalkKey(text.substr(0, length));

    // What the inspector prints to a Windows console and the report writes: plain ASCII
    // whatever the file's bytes.
    const SettingsDescription description = DescribeSettings(text);
    auto checkAscii = [](const std::string& said) {
        for (char c : said)
            if (c < 0x20 || c > 0x7E) Broken("the description is printable ASCII", said);
    };
    checkAscii(description.verdict);
    for (const SettingDescription& setting : description.settings) {
        checkAscii(setting.value);
        checkAscii(setting.note);
    }
    for (const SettingsWarning& warning : description.warnings) checkAscii(warning.text);
    for (const SettingsWarning& note : description.notes) checkAscii(note.text);
    return 0;
}
