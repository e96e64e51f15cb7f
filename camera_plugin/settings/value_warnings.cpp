// Each key's row of the settings listing, and the warnings about its value: on/off values
// that read otherwise than they look, numbers that do not read or read only in part, a field
// of view the plug-in replaces, stick sensitivities that turn the camera the other way or too
// far, and walk keys that give no key.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera_plugin/camera/camera_rules.h"
#include "camera_plugin/settings/describer.h"
#include "camera_plugin/settings/key_names.h"
#include "camera_plugin/settings/odd_characters.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fields of view that players use: outside these the picture is a telescope's or a
// peephole's (a note, not a warning: the plug-in uses any fFOV from above 0 to below 180).
constexpr float NarrowestPlayedFieldOfView = 40.0f;
constexpr float WidestPlayedFieldOfView = 120.0f;

std::string Degrees(double radians) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", radians * 180.0 / 3.141592653589793);
    return text;
}

std::string NumberText(float number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(number));
    return text;
}

std::string Hex(int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", uint32_t(code));
    return text;
}

// --- On/off values ---

// The five spellings the reader takes for off.
bool IsOffSpelling(std::string_view word) {
    for (const char* off : {"0", "false", "FALSE", "no", "NO"})
        if (word == off) return true;
    return false;
}

// A word a player writes for off, whether or not the reader takes it so: No, off, 0.0, 0x0.
bool LooksOff(std::string_view word) {
    const std::string lower = Lower(word);
    for (const char* off : {"0", "false", "no", "off", "n", "f", "disabled", "disable", "none"})
        if (lower == off) return true;
    // A number equal to zero ("0.0", "00", "-0", "0x0").
    float number = 1.0f;
    return Holds(word, '0') && word.find_first_not_of("+-0.xXeE") == std::string_view::npos &&
           ExtractFloat(word, number) && number == 0.0f;
}

bool LooksOn(std::string_view word) {
    const std::string lower = Lower(word);
    for (const char* on : {"1", "true", "yes", "on"})
        if (lower == on) return true;
    return false;
}

bool IsWordCharacter(char c) {
    return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c == '.' || c == '+' ||
           c == '-';
}

struct Advice {
    bool given = false;
    WarningId id{};
    WarningHoles holes;
};

// An on/off value that reads as on but looks otherwise, or is written in a way that would
// read as on with 0 written the same way: why, and the fix. None for a plain value.
Advice OnOffAdvice(std::string_view key, std::string_view value) {
    Advice advice;
    advice.holes.key = std::string(key);
    advice.holes.value = Printable(value);
    // The word a player meant, and what stands around it.
    const size_t wordStart =
        size_t(std::find_if(value.begin(), value.end(), IsWordCharacter) - value.begin());
    size_t wordEnd = wordStart;
    while (wordEnd < value.size() && IsWordCharacter(value[wordEnd])) ++wordEnd;
    const std::string_view word = value.substr(wordStart, wordEnd - wordStart);
    const std::string_view before = value.substr(0, wordStart);
    std::string_view after = value.substr(wordEnd);
    // Closing quotes belong to the word; what follows them is text after it.
    while (!after.empty() && (after.front() == '"' || after.front() == '\'' ||
                              (IsOdd(after.front()) &&
                               ReadOddCharacter(after, 0).kind == OddKind::Quote)))
        after.remove_prefix(IsOdd(after.front()) ? ReadOddCharacter(after, 0).length : 1);
    std::string_view closing = value.substr(wordEnd, value.size() - wordEnd - after.size());
    while (!after.empty() && IsBlank(after.front())) after.remove_prefix(1);

    std::vector<std::string> causes;
    const bool straightQuotes = Holds(before, '"') || Holds(before, '\'') ||
                                Holds(closing, '"') || Holds(closing, '\'');
    if (straightQuotes) causes.push_back("the quotes are part of the value: remove them");
    const bool textAfter = std::find_if(after.begin(), after.end(),
                                        [](char c) { return !IsOdd(c); }) != after.end();
    // Characters outside plain ASCII; those in a comment after the word are the comment's.
    const std::string odd =
        OddCharacters(textAfter ? value.substr(0, value.size() - after.size()) : value);
    if (!odd.empty()) causes.push_back("it holds " + odd);
    const std::string comment = "the text after " + Printable(word) +
                                " is part of the value: put the comment on a line of its own, "
                                "or after ; or #";
    auto give = [&](WarningId id) {
        for (size_t i = 0; i < causes.size(); ++i)
            advice.holes.reason += (i == 0 ? ": " : "; ") + causes[i];
        advice.given = true;
        advice.id = id;
        return advice;
    };
    if (LooksOff(word)) {
        if (!IsOffSpelling(word) || (causes.empty() && !textAfter))
            causes.push_back("only 0, false, FALSE, no and NO read as off: write 0");
        if (textAfter) causes.push_back(comment);
        return give(WarningId::OffReadsAsOn);
    }
    if (LooksOn(word)) {
        if (textAfter) causes.push_back(comment);
        if (causes.empty()) return advice;
        // What the player would write for off in the same way.
        const std::string lower = Lower(word);
        advice.holes.more[0] = lower == "true" ? "false" : lower == "yes" ? "no" : "0";
        return give(WarningId::OnWrittenLoosely);
    }
    advice.given = true;
    advice.id = WarningId::NotAPlainSwitchValue;
    if (!odd.empty()) advice.holes.reason = "; it holds " + odd;
    return advice;
}

// --- Numbers ---

// Why a value that should be a number is none, when something a player can see and remove
// stands in the way: ": the quotes are part of the value (remove them)"; else empty.
std::string WhyNotANumber(std::string_view value) {
    const size_t start = value.find_first_not_of(" \t");
    if (start != std::string_view::npos && (value[start] == '"' || value[start] == '\''))
        return ": the quotes are part of the value (remove them)";
    const std::string odd = OddCharacters(value);
    return odd.empty() ? std::string() : ": it holds " + odd;
}

// Where a number at the start of a value lies for the reader: its extraction fails on a
// number too far from 0 for the type, and reads one too close to 0 for a float as 0.
enum class Range { Within, TooLarge, TooFarBelowZero, TooSmall };

// A decimal number at the start of text as the extraction would take it whole: white space,
// a sign, digits with a point, and an exponent that has its digits.
struct NumberShape {
    bool found = false;
    bool negative = false;
    bool nonZero = false;  // a digit other than 0 in it
};

NumberShape ShapeOf(std::string_view text, bool whole) {
    NumberShape shape;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) shape.negative = text[i++] == '-';
    size_t digits = 0;
    for (; i < text.size() && (IsDigit(text[i]) || (!whole && text[i] == '.')); ++i) {
        digits += IsDigit(text[i]);
        shape.nonZero |= IsDigit(text[i]) && text[i] != '0';
    }
    if (digits == 0) return shape;
    if (!whole && i < text.size() && LowerAscii(text[i]) == 'e') {
        size_t at = i + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at >= text.size() || !IsDigit(text[at])) return shape;
    }
    shape.found = true;
    return shape;
}

Range FloatRange(std::string_view value) {
    const NumberShape shape = ShapeOf(value, false);
    float number = 0.0f;
    const bool read = ExtractFloat(value, number);
    if (!read && shape.found) return shape.negative ? Range::TooFarBelowZero : Range::TooLarge;
    if (read && number == 0.0f && shape.found && shape.nonZero) return Range::TooSmall;
    return Range::Within;
}

Range IntRange(std::string_view value) {
    const NumberShape shape = ShapeOf(value, true);
    int32_t number = 0;
    if (!ExtractInt(value, number) && shape.found)
        return shape.negative ? Range::TooFarBelowZero : Range::TooLarge;
    return Range::Within;
}

// The warning for a value that gives the fallback: too large, too far below 0, or no number.
WarningId UnreadNumber(std::string_view value, bool whole, WarningHoles& holes) {
    switch (whole ? IntRange(value) : FloatRange(value)) {
        case Range::TooLarge:
            return whole ? WarningId::WholeNumberTooLarge : WarningId::NumberTooLarge;
        case Range::TooFarBelowZero:
            return whole ? WarningId::WholeNumberTooFarBelowZero : WarningId::NumberTooFarBelowZero;
        default:
            holes.reason = WhyNotANumber(value);
            return whole ? WarningId::NotAWholeNumber : WarningId::NotANumber;
    }
}

// A letter O or l typed among the digits for a 0 or a 1 (9O, 1.l5): the number meant, with the
// first such letter; empty when the value holds none, or is no whole number with them
// replaced either.
std::string DigitsForLetters(std::string_view value, bool whole, char& letter) {
    std::string meant(value);
    bool replaced = false, digit = false;
    auto numeric = [](char c) { return IsDigit(c) || c == '.'; };
    for (size_t i = 0; i < meant.size(); ++i) {
        char& c = meant[i];
        digit |= IsDigit(c);
        const bool besideDigits =
            (i > 0 && numeric(meant[i - 1])) || (i + 1 < meant.size() && numeric(value[i + 1]));
        if (!besideDigits || (c != 'O' && c != 'o' && c != 'l' && c != 'I')) continue;
        if (!replaced) letter = c;
        c = c == 'O' || c == 'o' ? '0' : '1';
        replaced = true;
    }
    size_t used = 0;
    float number = 0.0f;
    int32_t whole32 = 0;
    const bool read = whole ? ExtractInt(meant, whole32, &used) : ExtractFloat(meant, number, &used);
    return replaced && digit && read && used == meant.size() ? meant : std::string();
}

// The holes every value warning fills: the key, its value as shown, the row's fallback.
WarningHoles ValueHoles(const SettingKey& key, const SettingsEntry& entry) {
    WarningHoles holes;
    holes.key = key.key;
    holes.value = Shown(entry.value);
    holes.fallback = key.fallbackWords ? key.fallbackWords : "";
    return holes;
}

}  // namespace

std::string Shown(std::string_view value) {
    return Holds(value, '"') ? Printable(value) : "\"" + Printable(value) + "\"";
}

// A value with a CR or NUL inside: the plug-in takes it as part of the value.
bool Describer::ControlBytesInValue(const SettingKey& key, const SettingsEntry& entry,
                                   const std::string& used) {
    if (entry.missing || (!Holds(entry.value, '\r') && !Holds(entry.value, '\0'))) return false;
    if (facts.crOnlyLines && !Holds(entry.value, '\0')) return true;  // said for the whole file
    WarningHoles holes;
    holes.key = key.key;
    holes.reason = ControlByteName(entry.value);
    holes.value = Printable(entry.value);
    holes.fallback = used;
    Add(entry.lineNumber, WarningId::ControlByteInValue, holes);
    return true;
}

void Describer::Switch(const SettingKey& key, const SettingsEntry& entry,
                       const SettingsRecord& record) {
    bool flag = false;
    const bool hasValue = !entry.missing && ReadBool(entry, flag);
    if (ControlBytesInValue(key, entry, ShownValue(key, record))) return;
    if (!entry.missing && !hasValue) {
        WarningHoles holes;
        holes.key = key.key;
        holes.fallback = key.fallbackWords;
        Add(entry.lineNumber, WarningId::SwitchWithoutValue, holes);
    } else if (hasValue && flag) {
        const Advice advice = OnOffAdvice(key.key, entry.value);
        if (advice.given) Add(entry.lineNumber, advice.id, advice.holes);
    }
}

// A letter typed for a digit: one warning that names it, in place of those of a number not
// read, or read only in part. False when the value holds no such letter.
bool Describer::LetterForDigit(const SettingKey& key, const SettingsEntry& entry, bool whole) {
    char letter = 0;
    const std::string meant = DigitsForLetters(entry.value, whole, letter);
    if (meant.empty()) return false;
    WarningHoles holes = ValueHoles(key, entry);
    holes.more[0] = std::string(1, letter);
    holes.more[1] = letter == 'O' || letter == 'o' ? "0" : "1";
    holes.more[2] = meant;
    float number = 0.0f;
    int32_t whole32 = 0;
    size_t used = 0;
    const bool read =
        whole ? ExtractInt(entry.value, whole32, &used) : ExtractFloat(entry.value, number, &used);
    if (read)
        holes.reason = "the plug-in reads only " + (whole ? std::to_string(whole32) : NumberText(number));
    else
        holes.reason = std::string(whole ? "it is no whole number and " : "it is no number and ") +
                       holes.fallback;
    Add(entry.lineNumber, WarningId::LetterInNumber, holes);
    return true;
}

// A number followed by more text: the plug-in reads the number and ignores the rest.
void Describer::PartNumber(const SettingKey& key, const SettingsEntry& entry, size_t used,
                           const std::string& read, bool whole) {
    std::string_view rest = entry.value.substr(used);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return;
    WarningHoles holes = ValueHoles(key, entry);
    holes.more[0] = read;
    holes.more[1] = Printable(rest);
    if (!whole && rest.size() > 1 && rest[0] == ',' && IsDigit(rest[1]))
        holes.more[2] = "; write a decimal point: " + Printable(entry.value.substr(0, used)) + "." +
                        Printable(rest.substr(1));
    // "0x61": the same hexadecimal reading as keyWalk's, after two characters.
    const int32_t hexValue = WalkKeyCode("  0" + std::string(rest));
    if (whole && read == "0" && (rest[0] == 'x' || rest[0] == 'X') && hexValue > 0)
        holes.more[2] = "; model numbers are decimal: 0" + Printable(rest) + " is " +
                        std::to_string(hexValue);
    if (!OddCharacters(rest).empty()) holes.reason = ": " + OddCharacters(entry.value);
    Add(entry.lineNumber, whole ? WarningId::PartOfWholeNumberRead : WarningId::PartOfNumberRead,
        holes);
}

// fFOV: the plug-in replaces a missing, unreadable or unusable field of view by the game's
// 70 degrees; with bDynamicFOV on it keeps one of 180 or more, which the follow and vehicle
// cameras make 100 and the aiming camera replaces by 70.
void Describer::FieldOfView(const SettingKey& key, const SettingsEntry& entry, bool dynamic) {
    float converted = 0.0f;
    size_t used = 0;
    if (entry.missing) return;
    WarningHoles holes = ValueHoles(key, entry);
    const bool letter = LetterForDigit(key, entry, false);
    if (!ExtractFloat(entry.value, converted, &used)) {
        if (!letter) Add(entry.lineNumber, UnreadNumber(entry.value, false, holes), holes);
        return;
    }
    if (!letter) PartNumber(key, entry, used, NumberText(converted), false);
    if (FloatRange(entry.value) == Range::TooSmall)
        Add(entry.lineNumber, WarningId::FieldOfViewTooSmall, holes);
    else if (!(converted > 0.0f))
        Add(entry.lineNumber, WarningId::FieldOfViewNotAboveZero, holes);
    else if (!UsableFieldOfView(converted) && !dynamic)
        Add(entry.lineNumber, WarningId::FieldOfViewNotBelow180, holes);
    else if (!UsableFieldOfView(converted))
        Add(entry.lineNumber, WarningId::FieldOfViewWideWithDynamic, holes);
    else if (!letter &&
             (converted < NarrowestPlayedFieldOfView || converted > WidestPlayedFieldOfView)) {
        const bool narrow = converted < NarrowestPlayedFieldOfView;
        holes.more[0] = narrow ? "narrow" : "wide";
        holes.more[1] = narrow ? "shows a small piece of the scene, as through a telescope"
                               : "is stretched at its edges, as through a peephole";
        Add(entry.lineNumber, WarningId::FieldOfViewUnusual, holes);
    }
}

// A right-stick sensitivity: missing or unreadable leaves that stick axis without effect;
// 0 written on purpose is a choice (mouse only); negative turns the other way; too large
// turns the camera round more than once in a frame.
void Describer::StickSensitivity(const SettingKey& key, const SettingsEntry& entry,
                                 const SettingsRecord& record, std::string& note) {
    const float number = record.*key.number;
    float converted = 0.0f;
    size_t used = 0;
    if (entry.missing) {
        if (!facts.empty) missingSticks.push_back(&key);
        return;
    }
    WarningHoles holes = ValueHoles(key, entry);
    const bool letter = LetterForDigit(key, entry, false);
    if (!ExtractFloat(entry.value, converted, &used)) {
        if (!letter) Add(entry.lineNumber, UnreadNumber(entry.value, false, holes), holes);
        return;
    }
    if (!letter) PartNumber(key, entry, used, NumberText(number), false);
    if (FloatRange(entry.value) == Range::TooSmall) {
        holes.more[0] = key.zeroWords;
        Add(entry.lineNumber, WarningId::SensitivityTooSmall, holes);
        return;
    }
    if (number == 0.0f) {
        note = "0: " + std::string(key.zeroWords) + " (mouse only)";
        return;
    }
    if (number < 0.0f) Add(entry.lineNumber, WarningId::SensitivityNegative, holes);
    // Full stick, as the cameras turn in a 30 fps frame: the aiming camera by the sensitivity
    // alone, the follow and vehicle cameras in proportion to their widest field of view. With
    // the stick turning per second, thirty such frames make a second.
    const float fieldOfView = WidestFollowFieldOfView(record.fFOV, record.bDynamicFOV);
    const float sensitivity = std::fabs(number);
    const double aiming = AimingStickTurn(FullStickReading, sensitivity);
    const double following = FollowStickTurn(
        FullStickReading, FollowStickScale(TurnScale(fieldOfView)), sensitivity);
    if (std::max(aiming, following) > 2.0 * 3.141592653589793) {
        const double frames = record.bFpsIndependentStick ? StickReferenceFramesPerSecond : 1;
        holes.more[0] = Degrees(aiming * frames);
        holes.more[1] = Degrees(following * frames);
        holes.more[2] = NumberText(fieldOfView);
        Add(entry.lineNumber,
            record.bFpsIndependentStick ? WarningId::SensitivityFullTurnPerSecond
                                        : WarningId::SensitivityFullTurn,
            holes);
    }
}

void Describer::Number(const SettingKey& key, const SettingsEntry& entry,
                       const SettingsRecord& record, std::string& note) {
    if (ControlBytesInValue(key, entry, ShownValue(key, record))) return;
    if (key.rule == ValueRule::FieldOfView)
        FieldOfView(key, entry, record.bDynamicFOV);
    else
        StickSensitivity(key, entry, record, note);
}

void Describer::WholeNumber(const SettingKey& key, const SettingsEntry& entry,
                            const SettingsRecord& record) {
    const std::string value = ShownValue(key, record);
    int32_t converted = 0;
    size_t used = 0;
    if (entry.missing || ControlBytesInValue(key, entry, value)) return;
    WarningHoles holes = ValueHoles(key, entry);
    if (LetterForDigit(key, entry, true)) return;
    if (!ExtractInt(entry.value, converted, &used))
        Add(entry.lineNumber, UnreadNumber(entry.value, true, holes), holes);
    else
        PartNumber(key, entry, used, value, true);
}

// keyWalk: the plug-in skips two characters and reads the rest as a hexadecimal key code.
void Describer::WalkKey(const SettingKey& key, const SettingsEntry& entry,
                        const std::string& keyWalk, std::string& note) {
    if (entry.missing) return;
    const int32_t code = WalkKeyCode(keyWalk);
    WarningHoles holes;
    holes.key = key.key;
    holes.value = "\"" + Printable(keyWalk) + "\"";
    // Characters outside plain ASCII are named after what they do.
    const std::string odd = OddCharacters(keyWalk);
    if (!odd.empty()) holes.reason = "; it holds " + odd;
    auto warn = [&](WarningId id) { Add(entry.lineNumber, id, holes); };
    if (keyWalk.empty()) {
        note = "no walk key: keyWalk is empty";
        return;
    }
    // A key's name: the first two characters are skipped, the rest read as hexadecimal.
    if (const int32_t named = KeyCodeOfName(keyWalk); named != 0 && named != code) {
        holes.more[0] = WalkKeyResult(code);
        holes.more[1] = TheKey(named);
        holes.more[2] = CodeToWrite(named);
        return warn(WarningId::WalkKeyIsAName);
    }
    // A decimal key code: the first two digits are skipped, the rest read as hexadecimal.
    std::string decimalHint;
    if (keyWalk.find_first_not_of("0123456789") == std::string::npos && keyWalk.size() < 10) {
        int32_t meant = 0;
        for (char digit : keyWalk) meant = meant * 10 + (digit - '0');
        const std::string name = VirtualKeyName(meant);
        decimalHint = name.empty() ? std::string()
                                   : "; for the key with the decimal code " + keyWalk + " (" +
                                         name + "), write " + Hex(meant);
        if (keyWalk.size() > 2) {
            const std::string read = VirtualKeyName(code);
            holes.more[0] = code == 0 ? std::string("code 0: no walk key")
                                      : Hex(code) + (read.empty() ? "" : " (" + read + ")");
            holes.more[1] = decimalHint;
            return warn(WarningId::WalkKeyInDecimal);
        }
    }
    if (keyWalk.size() <= 2) {
        holes.more[0] = decimalHint;
        return warn(WarningId::WalkKeyTooShort);
    }
    if (code == 0) return warn(WalkKeyHasDigits(keyWalk) ? WarningId::WalkKeyReadsAsZero
                                                         : WarningId::WalkKeyWithoutCode);
    holes.more[0] = Hex(code);
    // Windows keeps the state of 256 keys; a code beyond them is never held. Wine looks
    // only at the code's last byte.
    if (uint32_t(code) > 0xFF) {
        const std::string wine = code > 0 ? VirtualKeyName(code & 0xFF) : std::string();
        char lastByte[8];
        std::snprintf(lastByte, sizeof lastByte, "0x%02X", unsigned(code & 0xFF));
        if (!wine.empty())
            holes.more[1] = " (under Wine only its last two digits count: " +
                            std::string(lastByte) + ", " + wine + ")";
        return warn(WarningId::WalkKeyAboveFF);
    }
    const std::string name = VirtualKeyName(code);
    if (name.empty()) return warn(WarningId::WalkKeyNoSuchKey);
    note = "walk key " + Hex(code) + " (" + name + ")";
}

// Without them only a pad's right stick loses its effect: worth knowing, but a player with a
// mouse loses nothing.
void Describer::MissingSticks() {
    WarningHoles holes;
    if (missingSticks.size() == 2) {
        holes.more[0] = missingSticks[0]->key;
        holes.more[1] = missingSticks[1]->key;
        Add(0, WarningId::SensitivitiesMissing, holes);
    } else if (missingSticks.size() == 1) {
        holes.key = missingSticks[0]->key;
        holes.more[0] = missingSticks[0]->axisWords;
        Add(0, WarningId::SensitivityMissing, holes);
    }
}

void Describer::Settings(const SettingsFile& file, const SettingsRecord& record,
                         bool warnAboutValues) {
    for (const SettingKey& key : SettingKeys) {
        const SettingsEntry& entry = EntryFor(file, key.key);
        std::string value = ShownValue(key, record), note;
        if (warnAboutValues) {
            switch (key.kind) {
                case SettingKind::Bool: Switch(key, entry, record); break;
                case SettingKind::Float: Number(key, entry, record, note); break;
                case SettingKind::Int: WholeNumber(key, entry, record); break;
                case SettingKind::KeyText:
                    if (!ControlBytesInValue(key, entry,
                                             value + " (walk key code " +
                                                 std::to_string(WalkKeyCode(record.*key.text)) + ")"))
                        WalkKey(key, entry, record.*key.text, note);
                    break;
            }
        }
        description.settings.push_back({key.key, std::move(value),
                                        entry.missing ? 0 : entry.lineNumber,
                                        entry.missing ? key.missingWords
                                                      : "line " + std::to_string(entry.lineNumber),
                                        std::move(note)});
    }
    MissingSticks();
}
