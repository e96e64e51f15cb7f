// The settings record of the camera plug-in and the reader of iii_kelvora.ini.
// Free of Windows headers: the same source builds natively for tests, the fuzzer and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

constexpr int ModelIdCount = 21;

// Options of the camera plug-in, named after their keys in iii_kelvora.ini and read in
// this order. All zero (and keyWalk empty) until the settings are loaded.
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
};

extern SettingsRecord Settings;

// The keys in the order they are read.
enum class SettingKind { Bool, Float, KeyText, Int };
// When a new value in the file takes effect while the game runs (bLiveSettings): at once,
// for the settings the plug-in reads in every frame; after a restart, for those that only
// decide at start what is installed. keyWalk does both: a new key applies at once, but
// whether the walk key is installed at all (a key or none) is decided at start.
enum class SettingUse { WhileRunning, AtStart, WalkKey };
struct SettingKey {
    const char* key;
    SettingKind kind;
    SettingUse use;
};
constexpr int SettingKeyCount = 14 + ModelIdCount + 2;
extern const SettingKey SettingKeys[SettingKeyCount];

// One line of the file. Key and value view the file's own text (a missing entry's key
// views the key it was looked up with).
struct SettingsEntry {
    std::string_view value;  // comment and trailing blanks removed
    bool quoted;             // at least two characters, first and last a double quote
    bool missing;            // appended by FindOrAddEntry because the file lacks the key
    std::string_view key;
    int lineNumber;          // 1-based line of the file; 0 for a missing entry
};

// A settings file is a few kilobytes; the reader takes at most this much of one, so that a
// huge file can neither exhaust memory nor hold up the game's start.
constexpr size_t SettingsFileByteLimit = size_t(1) << 20;  // 1 MiB

// The parsed file: its text (one buffer) and the entries in file order. References into
// the entries stay valid as entries are appended; the file moves but does not copy.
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
// Reads the start of the file (as above) and its length in bytes; false when it cannot be
// opened.
bool ReadSettingsText(const char* path, std::string& text, uint64_t& fileBytes);
// Reads the start of the file and parses it; a file that cannot be opened or read gives no
// entries.
SettingsFile ReadSettingsFile(const char* path);

// Number extraction as a standard input stream does it in the classic locale: leading
// white space skipped, the longest number at the start taken, the rest ignored.
// used, when given, receives how many characters of text the number took (leading white
// space included). A failure leaves number as the stream leaves it: 0, the largest value of
// the number's sign when it is out of range, unchanged for text of white space alone.
bool ExtractFloat(std::string_view text, float& number, size_t* used = nullptr);
bool ExtractInt(std::string_view text, int32_t& number, size_t* used = nullptr);

// The key text must outlive the file when the entry is appended (the settings' own key
// names do).
SettingsEntry& FindOrAddEntry(SettingsFile& file, std::string_view key);
bool ReadBool(const SettingsEntry& entry, bool& value);  // false: no value
float ReadFloat(const SettingsEntry& entry, float fallback);
int32_t ReadInt(const SettingsEntry& entry);
std::string ReadString(const SettingsEntry& entry, const std::string& fallback);

// The game's own field of view, in degrees.
constexpr float GameFieldOfView = 70.0f;
// True for a field of view a camera can use as it is: above 0 and below 180 degrees.
bool UsableFieldOfView(float degrees);
// True for an fFOV the cameras' rules can use: above 0, and below 180 unless bDynamicFOV
// is on, whose rule makes 100 of every fFOV from 100 up (the aiming camera, which takes
// fFOV as it is, then uses the game's 70).
bool UsableFieldOfViewSetting(float degrees, bool dynamicFieldOfView);

// Fills the record from a parsed file, looking the keys up in declaration order. An fFOV
// that is missing, not a number or not usable becomes the game's 70 degrees: at 0 the
// picture collapses and the mouse and stick no longer turn the camera.
void ApplySettingsFile(SettingsFile& file, SettingsRecord& record);

// bStartupReport: the start-up report is written unless the file gives a value that reads
// as false.
bool ReadStartupReportSwitch(const SettingsEntry& entry);

// The Windows virtual-key code of the walk key text, 0 for none.
int32_t WalkKeyCode(std::string_view text);
