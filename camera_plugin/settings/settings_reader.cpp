#include "camera_plugin/settings/settings_reader.h"

#include <algorithm>
#include <cstring>

#include "camera_plugin/camera/camera_rules.h"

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

// What a key the file lacks gives.
const SettingsEntry MissingEntry{std::string_view(), false, true, std::string_view(), 0};

}  // namespace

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

const SettingsEntry& EntryFor(const SettingsFile& file, std::string_view key) {
    for (const SettingsEntry& entry : file.entries)
        if (entry.key == key) return entry;
    return MissingEntry;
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

void ReadSetting(const SettingKey& key, const SettingsEntry& entry, SettingsRecord& record) {
    switch (key.kind) {
        case SettingKind::Bool: {
            bool value = key.onWhenMissing;
            record.*key.flag = entry.missing || !ReadBool(entry, value) ? key.onWhenMissing : value;
            break;
        }
        case SettingKind::Float:
            record.*key.number = ReadFloat(entry, 0.0f);
            if (key.rule == ValueRule::FieldOfView &&
                !UsableFieldOfViewSetting(record.fFOV, record.bDynamicFOV))
                record.fFOV = GameFieldOfView;
            break;
        case SettingKind::KeyText: record.*key.text = ReadString(entry, std::string()); break;
        case SettingKind::Int: record.ModelID[key.model] = ReadInt(entry); break;
    }
}

void ApplySettingsFile(const SettingsFile& file, SettingsRecord& record) {
    for (const SettingKey& key : SettingKeys) ReadSetting(key, EntryFor(file, key.key), record);
}

ParsedSettings ParseSettings(std::string text, uint64_t fileBytes) {
    ParsedSettings parsed{std::move(text), fileBytes, {}, {}};
    parsed.file = ParseSettingsText(parsed.text);
    ApplySettingsFile(parsed.file, parsed.record);
    return parsed;
}

ParsedSettings ParseSettings(std::string text) {
    const uint64_t fileBytes = text.size();
    return ParseSettings(std::move(text), fileBytes);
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
