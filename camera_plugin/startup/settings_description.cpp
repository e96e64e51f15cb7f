#include "camera_plugin/startup/settings_description.h"

#include <algorithm>
#include <cstdio>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The index of a key the plug-in reads, or -1.
int KnownKeyIndex(std::string_view key) {
    for (int i = 0; i < SettingKeyCount; ++i)
        if (key == SettingKeys[i].key) return i;
    return -1;
}

// The known key a mistyped one most likely meant, or null.
const SettingKey* LikelyKey(std::string_view key) {
    const std::string lower = Lower(key);
    const SettingKey* best = nullptr;
    size_t bestDistance = 4;
    for (const SettingKey& known : SettingKeys) {
        const size_t distance = EditDistance(lower, Lower(known.key));
        if (distance < bestDistance) {
            best = &known;
            bestDistance = distance;
        }
    }
    return best;
}

std::string Printable(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

bool LooksFalse(std::string_view value) {
    const std::string lower = Lower(value);
    if (lower == "off" || lower == "false" || lower == "no" || lower == "n" || lower == "f" ||
        lower == "disabled" || lower == "disable" || lower == "\"0\"" || lower == "\"false\"" ||
        lower == "\"no\"")
        return true;
    // A number equal to zero ("0.0", "00", "-0").
    float number = 1.0f;
    return ExtractFloat(value, number) && number == 0.0f &&
           value.find_first_not_of("+-0.eE") == std::string::npos;
}

struct Describer {
    SettingsDescription description;

    void Warn(int line, std::string text) {
        description.warnings.push_back({line, std::move(text)});
    }

    void WalkKey(const SettingsEntry& entry, const std::string& keyWalk, std::string& note) {
        const int32_t code = WalkKeyCode(keyWalk);
        if (entry.missing || keyWalk.empty()) {
            note = "no walk key: keyWalk is empty";
            return;
        }
        if (keyWalk.size() <= 2) {
            Warn(entry.lineNumber, "keyWalk \"" + Printable(keyWalk) +
                                       "\" is too short: the plug-in skips the first two "
                                       "characters, so write the code as 0x12; no walk key "
                                       "will be installed");
            return;
        }
        if (code == 0) {
            Warn(entry.lineNumber, "keyWalk \"" + Printable(keyWalk) +
                                       "\" has no hexadecimal key code after its first two "
                                       "characters; no walk key will be installed");
            return;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", uint32_t(code));
        const std::string name = VirtualKeyName(code);
        if (name.empty()) {
            Warn(entry.lineNumber, "keyWalk \"" + Printable(keyWalk) + "\" decodes to " + hex +
                                       ", which is not a key's code");
            return;
        }
        note = std::string("walk key ") + hex + " (" + name + ")";
    }

    // fFOV: the plug-in replaces a missing, unreadable or unusable field of view by the
    // game's 70 degrees; with bDynamicFOV on it keeps one of 180 or more, which the follow
    // and vehicle cameras make 100 and the aiming camera replaces by 70.
    void FieldOfView(const SettingsEntry& entry, bool dynamic, std::string& note) {
        const std::string line = "fFOV = \"" + Printable(entry.value) + "\"";
        const std::string replaced = "; the plug-in uses the game's 70 degrees";
        float converted = 0.0f;
        if (entry.missing)
            note = "not given: the game's 70 degrees";
        else if (!ExtractFloat(entry.value, converted))
            Warn(entry.lineNumber, line + " is not a number" + replaced);
        else if (!(converted > 0.0f))
            Warn(entry.lineNumber, line + " is not above 0 degrees" + replaced);
        else if (!UsableFieldOfView(converted) && !dynamic)
            Warn(entry.lineNumber, line + " is not below 180 degrees and bDynamicFOV is off" +
                                       replaced);
        else if (!UsableFieldOfView(converted))
            Warn(entry.lineNumber, line + " is not below 180 degrees: with bDynamicFOV on the "
                                          "follow and vehicle cameras use 100 degrees, the "
                                          "aiming camera the game's 70");
    }

    // A right-stick sensitivity of 0 (also when missing or unreadable) leaves that stick axis
    // without effect on the camera.
    void StickSensitivity(const char* key, const SettingsEntry& entry, float number) {
        const std::string axis = std::string_view(key) == "fRightStickVerticalSensitivity"
                                     ? "up and down"
                                     : "left and right";
        const std::string effect = "the right stick does not turn the camera " + axis;
        float converted = 0.0f;
        if (entry.missing)
            Warn(0, std::string(key) + " is not given, so it is 0: " + effect);
        else if (!ExtractFloat(entry.value, converted))
            Warn(entry.lineNumber, std::string(key) + " = \"" + Printable(entry.value) +
                                       "\" is not a number; the plug-in uses 0, so " + effect);
        else if (number == 0.0f)
            Warn(entry.lineNumber,
                 std::string(key) + " = \"" + Printable(entry.value) + "\" is 0: " + effect);
    }

    // Lines that are not keys the plug-in reads, and keys given more than once.
    void StrayLines(const SettingsFile& file, size_t parsedEntries) {
        const SettingsEntry* firstOfKey[SettingKeyCount] = {};
        for (size_t i = 0; i < parsedEntries; ++i) {
            const SettingsEntry& entry = file.entries[i];
            const int known = KnownKeyIndex(entry.key);
            if (known >= 0) {
                if (const SettingsEntry* first = firstOfKey[known])
                    Warn(entry.lineNumber, "\"" + std::string(entry.key) + "\" is given again; line " +
                                               std::to_string(first->lineNumber) +
                                               " wins (value \"" + Printable(first->value) +
                                               "\")");
                else
                    firstOfKey[known] = &entry;
                continue;
            }
            const std::string_view bom = "\xEF\xBB\xBF";
            if (std::string_view(entry.key).substr(0, bom.size()) == bom) {
                Warn(entry.lineNumber,
                     "the file starts with a byte-order mark, which becomes part of the key \"" +
                         Printable(entry.key) +
                         "\", so the plug-in never reads it; save the file without one (ANSI "
                         "or UTF-8 without BOM)");
            } else if (entry.key.empty()) {
                Warn(entry.lineNumber, "a line without a key is ignored");
            } else if (entry.key.front() == '[') {
                Warn(entry.lineNumber,
                     "\"" + Printable(entry.key) + "\": there are no sections; the line is ignored");
            } else if (const SettingKey* likely = LikelyKey(entry.key)) {
                Warn(entry.lineNumber, "\"" + Printable(entry.key) +
                                           "\" is not a key the plug-in reads (keys are "
                                           "case-sensitive); did you mean \"" +
                                           likely->key + "\"?");
            } else {
                Warn(entry.lineNumber,
                     "\"" + Printable(entry.key) + "\" is not a key the plug-in reads");
            }
        }
    }

    // A file longer than the reader's limit: where the reading stops and how much is left.
    void ByteLimit(std::string_view text, uint64_t fileBytes) {
        const size_t kept = SettingsTextKept(text);
        const int cutLine = int(std::count(text.begin(), text.begin() + kept, '\n')) + 1;
        Warn(cutLine, "the file is " + std::to_string(fileBytes) +
                          " bytes long, more than the plug-in reads (1 MiB, " +
                          std::to_string(SettingsFileByteLimit) + " bytes): this line and all "
                          "after it, " + std::to_string(fileBytes - kept) +
                          " bytes, are ignored (a line cut by the limit is dropped whole)");
    }

    // The settings record, field by field.
    void Settings(SettingsFile& file, const SettingsRecord& record) {
        for (const SettingKey& key : SettingKeys) {
            const SettingsEntry& entry = FindOrAddEntry(file, key.key);
            std::string value, note;
            switch (key.kind) {
                case SettingKind::Bool: {
                    bool flag = false;
                    const bool hasValue = !entry.missing && ReadBool(entry, flag);
                    // The start-up report is the one switch that is on when not given.
                    const bool onWhenEmpty = std::string_view(key.key) == "bStartupReport";
                    value = (onWhenEmpty ? record.bStartupReport : hasValue && flag) ? "true"
                                                                                     : "false";
                    if (!entry.missing && !hasValue)
                        Warn(entry.lineNumber,
                             key.key + std::string(onWhenEmpty ? " has no value and stays on"
                                                               : " has no value and reads as false"));
                    else if (hasValue && flag && LooksFalse(entry.value))
                        Warn(entry.lineNumber,
                             key.key + std::string(" = ") + Printable(entry.value) +
                                 " reads as TRUE: only 0, false, FALSE, no and NO are false");
                    break;
                }
                case SettingKind::Float: {
                    const bool fieldOfView = std::string_view(key.key) == "fFOV";
                    const float number = fieldOfView ? record.fFOV : ReadFloat(entry, 0.0f);
                    char shown[32];
                    std::snprintf(shown, sizeof shown, "%g", double(number));
                    value = shown;
                    if (fieldOfView)
                        FieldOfView(entry, record.bDynamicFOV, note);
                    else
                        StickSensitivity(key.key, entry, number);
                    break;
                }
                case SettingKind::Int: {
                    const int32_t number = ReadInt(entry);
                    int32_t converted = 0;
                    value = std::to_string(number);
                    if (!entry.missing && !ExtractInt(entry.value, converted))
                        Warn(entry.lineNumber, key.key + std::string(" = \"") +
                                                   Printable(entry.value) +
                                                   "\" is not a whole number in range; the "
                                                   "plug-in uses 1");
                    break;
                }
                case SettingKind::KeyText:
                    value = "\"" + Printable(record.keyWalk) + "\"";
                    WalkKey(entry, record.keyWalk, note);
                    break;
            }
            description.settings.push_back(
                {key.key, std::move(value), entry.missing ? 0 : entry.lineNumber, std::move(note)});
        }
    }
};

struct KeyName {
    int32_t code;
    const char* name;
};
constexpr KeyName KeyNames[] = {
    {0x01, "left mouse button"}, {0x02, "right mouse button"}, {0x04, "middle mouse button"},
    {0x05, "mouse button 4"}, {0x06, "mouse button 5"}, {0x08, "Backspace"}, {0x09, "Tab"},
    {0x0D, "Enter"}, {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {0x13, "Pause"},
    {0x14, "Caps Lock"}, {0x1B, "Esc"}, {0x20, "Space"}, {0x21, "Page Up"},
    {0x22, "Page Down"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left arrow"},
    {0x26, "Up arrow"}, {0x27, "Right arrow"}, {0x28, "Down arrow"}, {0x2D, "Insert"},
    {0x2E, "Delete"}, {0x6A, "Numpad *"}, {0x6B, "Numpad +"}, {0x6D, "Numpad -"},
    {0x6E, "Numpad ."}, {0x6F, "Numpad /"}, {0x90, "Num Lock"}, {0x91, "Scroll Lock"},
    {0xA0, "Left Shift"}, {0xA1, "Right Shift"}, {0xA2, "Left Ctrl"}, {0xA3, "Right Ctrl"},
    {0xA4, "Left Alt"}, {0xA5, "Right Alt"}, {0xBA, "; key"}, {0xBB, "= key"},
    {0xBC, ", key"}, {0xBD, "- key"}, {0xBE, ". key"}, {0xBF, "/ key"}, {0xC0, "` key"},
    {0xDB, "[ key"}, {0xDC, "\\ key"}, {0xDD, "] key"}, {0xDE, "' key"},
};

}  // namespace

std::string VirtualKeyName(int32_t code) {
    for (const KeyName& known : KeyNames)
        if (known.code == code) return known.name;
    if (code >= 0x30 && code <= 0x39) return std::string(1, char(code)) + " key";
    if (code >= 0x41 && code <= 0x5A) return std::string(1, char(code)) + " key";
    if (code >= 0x60 && code <= 0x69) return "Numpad " + std::to_string(code - 0x60);
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    return {};
}

std::string FormatSettingsWarning(const SettingsWarning& warning) {
    return warning.line > 0 ? "line " + std::to_string(warning.line) + ": " + warning.text
                            : warning.text;
}

SettingsDescription DescribeSettings(std::string_view text) {
    return DescribeSettings(text, text.size());
}

SettingsDescription DescribeSettings(std::string_view text, uint64_t fileBytes) {
    SettingsFile file = ParseSettingsText(text);
    const size_t parsedEntries = file.entries.size();
    SettingsRecord record{};
    ApplySettingsFile(file, record);

    Describer describer;
    describer.StrayLines(file, parsedEntries);
    describer.Settings(file, record);
    if (text.size() > SettingsFileByteLimit) describer.ByteLimit(text, fileBytes);
    std::stable_sort(describer.description.warnings.begin(), describer.description.warnings.end(),
                     [](const SettingsWarning& a, const SettingsWarning& b) { return a.line < b.line; });
    return std::move(describer.description);
}
