#include "camera_plugin/startup/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

SettingsRecord Settings;

const SettingKey SettingKeys[SettingKeyCount] = {
    {"bEnable", SettingKind::Bool, SettingUse::AtStart},
    {"bProcess_FollowPed", SettingKind::Bool, SettingUse::AtStart},
    {"bProcess_FollowVeh", SettingKind::Bool, SettingUse::AtStart},
    {"fRightStickVerticalSensitivity", SettingKind::Float, SettingUse::WhileRunning},
    {"fRightStickHorizontalSensitivity", SettingKind::Float, SettingUse::WhileRunning},
    {"bControlVehParts", SettingKind::Bool, SettingUse::WhileRunning},
    {"bForceAutoAim", SettingKind::Bool, SettingUse::WhileRunning},
    {"bTorsoFix", SettingKind::Bool, SettingUse::AtStart},
    {"bNoAutoFoc", SettingKind::Bool, SettingUse::WhileRunning},
    {"keyWalk", SettingKind::KeyText, SettingUse::WalkKey},
    {"bIVOnFootCamera", SettingKind::Bool, SettingUse::WhileRunning},
    {"bIVVehicleCamera", SettingKind::Bool, SettingUse::WhileRunning},
    {"bDynamicFOV", SettingKind::Bool, SettingUse::WhileRunning},
    {"fFOV", SettingKind::Float, SettingUse::WhileRunning},
#define KELVORA_MODEL_KEY(n) {"ModelID" #n, SettingKind::Int, SettingUse::WhileRunning}
    KELVORA_MODEL_KEY(0),  KELVORA_MODEL_KEY(1),  KELVORA_MODEL_KEY(2),  KELVORA_MODEL_KEY(3),
    KELVORA_MODEL_KEY(4),  KELVORA_MODEL_KEY(5),  KELVORA_MODEL_KEY(6),  KELVORA_MODEL_KEY(7),
    KELVORA_MODEL_KEY(8),  KELVORA_MODEL_KEY(9),  KELVORA_MODEL_KEY(10), KELVORA_MODEL_KEY(11),
    KELVORA_MODEL_KEY(12), KELVORA_MODEL_KEY(13), KELVORA_MODEL_KEY(14), KELVORA_MODEL_KEY(15),
    KELVORA_MODEL_KEY(16), KELVORA_MODEL_KEY(17), KELVORA_MODEL_KEY(18), KELVORA_MODEL_KEY(19),
    KELVORA_MODEL_KEY(20),
#undef KELVORA_MODEL_KEY
    {"bStartupReport", SettingKind::Bool, SettingUse::AtStart},
    {"bLiveSettings", SettingKind::Bool, SettingUse::AtStart},
};

namespace {

bool IsCommentStart(char c) { return c == '#' || c == ';'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '='; }
// Blanks at the end of a value. A CR there is line-end noise: a file converted twice ends
// its lines in CR CR LF, and text mode takes only the last CR LF as the line end.
bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Adds the entry of one line unless the line is a whole-line comment. The line's states
// (lead, key, separator, value) each take one run of characters, so key and value are
// pieces of the line.
void ParseLine(std::string_view line, int lineNumber, SettingsFile& file) {
    size_t i = 0;
    while (i < line.size() && IsSeparator(line[i])) ++i;
    if (i < line.size() && IsCommentStart(line[i])) return;
    const size_t keyStart = i;
    while (i < line.size() && !IsSeparator(line[i]) && !IsCommentStart(line[i])) ++i;
    const std::string_view key = line.substr(keyStart, i - keyStart);
    std::string_view value;
    if (i < line.size() && IsSeparator(line[i])) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        const size_t valueStart = i;
        while (i < line.size() && !IsCommentStart(line[i])) ++i;
        value = line.substr(valueStart, i - valueStart);
        while (!value.empty() && IsTrailingBlank(value.back())) value.remove_suffix(1);
    }
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    file.entries.push_back({value, quoted, false, key, lineNumber});
}

template <class Number>
bool ExtractNumber(std::string_view text, Number& number, size_t* used) {
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    stream >> number;
    if (stream.fail()) return false;
    // At the end of the text the stream can no longer tell its position.
    if (used != nullptr) *used = stream.eof() ? text.size() : size_t(stream.tellg());
    return true;
}

}  // namespace

bool ExtractFloat(std::string_view text, float& number, size_t* used) {
    return ExtractNumber(text, number, used);
}
bool ExtractInt(std::string_view text, int32_t& number, size_t* used) {
    return ExtractNumber(text, number, used);
}

size_t SettingsTextKept(std::string_view text) {
    if (text.size() <= SettingsFileByteLimit) return text.size();
    const size_t lastLineFeed = text.substr(0, SettingsFileByteLimit).rfind('\n');
    return lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1;
}

SettingsFile ParseSettingsText(std::string_view text) {
    text = text.substr(0, SettingsTextKept(text));
    text = text.substr(0, text.find('\x1A'));
    SettingsFile file;
    file.text.reset(new char[text.size() + 1]);
    std::memcpy(file.text.get(), text.data(), text.size());
    const std::string_view own(file.text.get(), text.size());
    int lineNumber = 0;
    for (size_t start = 0; start < own.size();) {
        const size_t lineFeed = own.find('\n', start);
        const size_t end = lineFeed == std::string_view::npos ? own.size() : lineFeed;
        std::string_view line = own.substr(start, end - start);
        // CR LF is one line end; a CR anywhere else is an ordinary character.
        if (lineFeed != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNumber;
        if (!line.empty()) ParseLine(line, lineNumber, file);
        start = end + 1;
    }
    return file;
}

void ReadSettingsStart(std::FILE* stream, std::string& text) {
    // One byte beyond the limit tells whether the file goes on.
    char buffer[4096];
    while (text.size() <= SettingsFileByteLimit) {
        const size_t wanted = std::min(sizeof buffer, SettingsFileByteLimit + 1 - text.size());
        const size_t count = std::fread(buffer, 1, wanted, stream);
        if (count == 0) break;
        text.append(buffer, count);
    }
}

bool ReadSettingsText(const char* path, std::string& text, uint64_t& fileBytes) {
    text.clear();
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return false;
    // A read error ends the text where it happened (a folder gives none).
    ReadSettingsStart(stream, text);
    fileBytes = text.size();
    if (text.size() > SettingsFileByteLimit && std::fseek(stream, 0, SEEK_END) == 0) {
        const long end = std::ftell(stream);
        if (end > 0) fileBytes = uint64_t(end);
    }
    std::fclose(stream);
    return true;
}

SettingsFile ReadSettingsFile(const char* path) {
    std::string text;
    uint64_t fileBytes = 0;
    if (!ReadSettingsText(path, text, fileBytes)) return {};
    return ParseSettingsText(text);
}

SettingsEntry& FindOrAddEntry(SettingsFile& file, std::string_view key) {
    for (SettingsEntry& entry : file.entries)
        if (entry.key == key) return entry;
    file.entries.push_back({std::string_view(), false, true, key, 0});
    return file.entries.back();
}

bool ReadBool(const SettingsEntry& entry, bool& value) {
    if (entry.value.empty()) return false;
    const std::string_view v = entry.value;
    value = !(v == "0" || v == "false" || v == "FALSE" || v == "no" || v == "NO");
    return true;
}

float ReadFloat(const SettingsEntry& entry, float fallback) {
    if (entry.missing) return fallback;
    float number = 0.0f;
    return ExtractFloat(entry.value, number) ? number : fallback;
}

int32_t ReadInt(const SettingsEntry& entry) {
    if (entry.missing) return 1;
    int32_t number = 0;
    return ExtractInt(entry.value, number) ? number : 1;
}

std::string ReadString(const SettingsEntry& entry, const std::string& fallback) {
    if (entry.missing) return fallback;
    if (entry.quoted) return std::string(entry.value.substr(1, entry.value.size() - 2));
    return std::string(entry.value);
}

bool UsableFieldOfView(float degrees) { return degrees > 0.0f && degrees < 180.0f; }

bool UsableFieldOfViewSetting(float degrees, bool dynamicFieldOfView) {
    return degrees > 0.0f && (degrees < 180.0f || dynamicFieldOfView);
}

void ApplySettingsFile(SettingsFile& file, SettingsRecord& record) {
    auto readBool = [&](const char* key) {
        const SettingsEntry& entry = FindOrAddEntry(file, key);
        bool value = false;
        return !entry.missing && ReadBool(entry, value) && value;
    };
    auto readFloat = [&](const char* key) { return ReadFloat(FindOrAddEntry(file, key), 0.0f); };

    record.bEnable = readBool("bEnable");
    record.bProcess_FollowPed = readBool("bProcess_FollowPed");
    record.bProcess_FollowVeh = readBool("bProcess_FollowVeh");
    record.fRightStickVerticalSensitivity = readFloat("fRightStickVerticalSensitivity");
    record.fRightStickHorizontalSensitivity = readFloat("fRightStickHorizontalSensitivity");
    record.bControlVehParts = readBool("bControlVehParts");
    record.bForceAutoAim = readBool("bForceAutoAim");
    record.bTorsoFix = readBool("bTorsoFix");
    record.bNoAutoFoc = readBool("bNoAutoFoc");
    record.keyWalk = ReadString(FindOrAddEntry(file, "keyWalk"), std::string());
    record.bIVOnFootCamera = readBool("bIVOnFootCamera");
    record.bIVVehicleCamera = readBool("bIVVehicleCamera");
    record.bDynamicFOV = readBool("bDynamicFOV");
    record.fFOV = readFloat("fFOV");
    // bDynamicFOV is read first: its rule gives 100 for every fFOV of 100 or more.
    if (!UsableFieldOfViewSetting(record.fFOV, record.bDynamicFOV)) record.fFOV = GameFieldOfView;
    for (int i = 0; i < ModelIdCount; ++i)
        record.ModelID[i] = ReadInt(FindOrAddEntry(file, SettingKeys[14 + i].key));
    record.bStartupReport = ReadStartupReportSwitch(FindOrAddEntry(file, "bStartupReport"));
    record.bLiveSettings = readBool("bLiveSettings");
}

bool ReadStartupReportSwitch(const SettingsEntry& entry) {
    bool value = true;
    return entry.missing || !ReadBool(entry, value) || value;
}

int32_t WalkKeyCode(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() <= 2) return 0;
    text.remove_prefix(2);

    // The "%X" conversion: white space, a sign, an optional 0x prefix, hexadecimal digits.
    // Digits beyond 32 bits wrap around, as the host C runtime's scanf accumulates them.
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t value = 0;
    while (i < text.size() && hexDigit(text[i]) >= 0)
        value = (value << 4) | uint32_t(hexDigit(text[i++]));
    if (negative) value = 0u - value;
    return int32_t(value);
}
