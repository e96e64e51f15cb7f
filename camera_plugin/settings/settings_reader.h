// The reader of iii_kelvora.ini: a small line-oriented key/value parser and the conversion of
// each key's value into the settings record, by the settings table's rows. Free of Windows
// headers: the same source builds natively for tests, the fuzzer and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "camera_plugin/settings/settings_numbers.h"
#include "camera_plugin/settings/settings_record.h"
#include "camera_plugin/settings/settings_table.h"

// One line of the file. Key and value view the file's own text (a missing entry's key is
// empty).
struct SettingsEntry {
    std::string_view value;  // comment and trailing blanks removed
    bool quoted;             // at least two characters, first and last a double quote
    bool missing;            // stands for a key the file lacks
    std::string_view key;
    int lineNumber;          // 1-based line of the file; 0 for a missing entry
};

// A settings file is a few kilobytes; the reader takes at most this much of one, so that a
// huge file can neither exhaust memory nor hold up the game's start.
constexpr size_t SettingsFileByteLimit = size_t(1) << 20;  // 1 MiB

// The parsed file: its text (one buffer) and the entries in file order. The file moves but
// does not copy.
struct SettingsFile {
    std::unique_ptr<char[]> text;
    std::deque<SettingsEntry> entries;
};

// How many bytes at the start of a file's text the reader parses: all of them when the
// text is no longer than SettingsFileByteLimit; otherwise those up to the last line feed
// within the limit, so that the line the limit cuts is dropped whole and everything after
// it is ignored. Text of a longer file must hold at least the limit and one byte more.
size_t SettingsTextKept(std::string_view text);
// Parses text as the file's contents after the host C runtime's text-mode reading
// (CR LF is one line end, a Ctrl-Z byte ends the file), within the limit above.
SettingsFile ParseSettingsText(std::string_view text);
// Appends the start of an open file to text: at most the limit and one byte more, which
// tells whether the file goes on. A read error ends it early (std::ferror tells).
void ReadSettingsStart(std::FILE* stream, std::string& text);

// The first entry with the key (keys are compared byte for byte, so the first occurrence of
// a key given twice wins); a missing entry when the file lacks it.
const SettingsEntry& EntryFor(const SettingsFile& file, std::string_view key);
bool ReadBool(const SettingsEntry& entry, bool& value);  // false: no value
float ReadFloat(const SettingsEntry& entry, float fallback);
int32_t ReadInt(const SettingsEntry& entry);
std::string ReadString(const SettingsEntry& entry, const std::string& fallback);

// One key's value into its field, as the table's row says: a missing key or a value that
// does not convert gives the row's default, and fFOV's rule applies (it needs bDynamicFOV
// read first).
void ReadSetting(const SettingKey& key, const SettingsEntry& entry, SettingsRecord& record);
// Fills the record from a parsed file, looking the keys up in the table's order. An fFOV
// that is missing, not a number or not usable becomes the game's 70 degrees: at 0 the
// picture collapses and the mouse and stick no longer turn the camera.
void ApplySettingsFile(const SettingsFile& file, SettingsRecord& record);

// A settings file read once: the start of its text as the reader keeps it (at most the limit
// and one byte more), the file's length, its lines and the record they give. Start-up, a
// reload and the inspector each parse a file once and describe this.
struct ParsedSettings {
    std::string text;
    uint64_t fileBytes;
    SettingsFile file;
    SettingsRecord record;
};
ParsedSettings ParseSettings(std::string text, uint64_t fileBytes);
ParsedSettings ParseSettings(std::string text);  // the whole file

// The Windows virtual-key code of the walk key text, 0 for none.
int32_t WalkKeyCode(std::string_view text);
