#include "camera_plugin/startup/settings_file.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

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

// --- Numbers, read as a standard input stream reads them in the classic locale ---
//
// The stream skips white space, then takes characters while they can continue a number: a
// sign; digits with at most one decimal point; for a float, once a digit has been seen, an
// 'e' or 'E' with an optional sign and the exponent's digits. It fails when the characters
// taken are not a whole number (no digit, or an exponent mark without digits), leaving 0, and
// when the number is out of range, leaving the largest value of the sign. A float is the
// decimal value rounded once to the nearest float (ties to even): beyond the largest float
// it is out of range, below the smallest it becomes a zero of the number's sign. An integer
// beyond the 32 bits fails with the largest or smallest integer. Text of white space alone
// fails and leaves the number as it was.

bool IsStreamSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Where the number starts after white space; text.size() when there is none.
size_t SkipStreamSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsStreamSpace(text[i])) ++i;
    return i;
}

// A decimal number kept as its first significant digits and a power of ten:
// value = digits * 10^exponent, and a little more when a dropped digit was not 0.
// KeptDigits bounds the exact arithmetic below: a float, and a point halfway between two
// floats, has at most 113 significant decimal digits, so the digits beyond the first 120
// can only tell whether the value lies above the kept part, never where it rounds.
struct Decimal {
    static constexpr int KeptDigits = 120;
    uint8_t digits[KeptDigits];
    int count = 0;           // digits kept, the first of them not 0
    int64_t exponent = 0;    // of the last kept digit
    bool droppedNonZero = false;

    void Add(int digit, bool afterPoint) {
        if (count == 0 && digit == 0) {
            if (afterPoint) --exponent;  // a leading zero after the point
        } else if (count < KeptDigits) {
            digits[count++] = uint8_t(digit);
            if (afterPoint) --exponent;
        } else {
            if (!afterPoint) ++exponent;
            droppedNonZero |= digit != 0;
        }
    }
};

// Unsigned integers of up to 768 bits, enough for 10^166 (the largest denominator a float
// needs: 120 digits with the point 166 places in) times 2^25, least significant word first.
struct Wide {
    static constexpr int Words = 24;
    uint32_t word[Words] = {};

    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& w : word) {
            carry += uint64_t(w) * factor;
            w = uint32_t(carry);
            carry >>= 32;
        }
    }
    void ShiftLeft(int bits) {
        const int words = bits / 32, rest = bits % 32;
        for (int i = Words - 1; i >= 0; --i) {
            const int from = i - words;
            uint32_t w = from >= 0 ? word[from] << rest : 0;
            if (rest != 0 && from >= 1) w |= word[from - 1] >> (32 - rest);
            word[i] = w;
        }
    }
    int BitLength() const {
        for (int i = Words - 1; i >= 0; --i)
            if (word[i] != 0) return 32 * i + 32 - __builtin_clz(word[i]);
        return 0;
    }
    bool IsZero() const { return BitLength() == 0; }
    bool AtLeast(const Wide& other) const {
        for (int i = Words - 1; i >= 0; --i)
            if (word[i] != other.word[i]) return word[i] > other.word[i];
        return true;
    }
    void Subtract(const Wide& other) {
        uint64_t borrow = 0;
        for (int i = 0; i < Words; ++i) {
            const uint64_t difference = uint64_t(word[i]) - other.word[i] - borrow;
            word[i] = uint32_t(difference);
            borrow = difference >> 63;
        }
    }
};

void MultiplyByPowerOfTen(Wide& value, int64_t power) {
    for (; power >= 9; power -= 9) value.MultiplyAdd(1000000000u, 0);
    for (; power > 0; --power) value.MultiplyAdd(10u, 0);
}

// floor(numerator / denominator) for a quotient below 2^26; the remainder stays in
// numerator.
uint32_t Divide(Wide& numerator, const Wide& denominator) {
    uint32_t quotient = 0;
    for (int bit = 25; bit >= 0; --bit) {
        Wide shifted = denominator;
        shifted.ShiftLeft(bit);
        if (numerator.AtLeast(shifted)) {
            numerator.Subtract(shifted);
            quotient |= uint32_t(1) << bit;
        }
    }
    return quotient;
}

constexpr uint32_t FloatInfinityBits = 0x7F800000u;
constexpr int64_t ExponentLimit = 100000000000000000;  // 10^17

// The bits of the positive float nearest to the decimal (ties to even), infinity beyond the
// largest.
uint32_t NearestFloatBits(const Decimal& decimal) {
    if (decimal.count == 0) return 0;
    // value < 10^lead: 10^-46 lies below half the smallest float, 10^38 * 10 above the
    // largest.
    const int64_t lead = decimal.count + decimal.exponent;
    if (lead < -46) return 0;
    if (lead > 39) return FloatInfinityBits;

    // value = numerator / denominator exactly (and a little more when a digit was dropped).
    Wide numerator, denominator;
    for (int i = 0; i < decimal.count; ++i) numerator.MultiplyAdd(10u, decimal.digits[i]);
    denominator.word[0] = 1;
    if (decimal.exponent >= 0)
        MultiplyByPowerOfTen(numerator, decimal.exponent);
    else
        MultiplyByPowerOfTen(denominator, -decimal.exponent);

    // The value lies in [2^(power - 1), 2^(power + 1)). A float's last place is 2^place:
    // 2^(e - 23) for a value in [2^e, 2^(e + 1)), at least 2^-149 (the subnormals).
    const int power = numerator.BitLength() - denominator.BitLength();
    int place = (power - 1 < -126 ? -126 : power - 1) - 23;
    // quotient = floor(value / 2^(place - 1)): the float's digits and one more bit.
    if (place - 1 < 0)
        numerator.ShiftLeft(1 - place);
    else
        denominator.ShiftLeft(place - 1);
    uint32_t quotient = Divide(numerator, denominator);
    bool beyond = !numerator.IsZero() || decimal.droppedNonZero;  // more than quotient
    if (quotient >= (uint32_t(1) << 25)) {  // the value lay in [2^power, 2^(power + 1))
        beyond |= (quotient & 1) != 0;
        quotient >>= 1;
        ++place;
    }
    uint32_t significand = quotient >> 1;
    const bool half = (quotient & 1) != 0;
    if (half && (beyond || (significand & 1) != 0)) ++significand;
    if (significand == (uint32_t(1) << 24)) {
        significand >>= 1;
        ++place;
    }
    if (significand < (uint32_t(1) << 23)) return significand;  // subnormal (or 0)
    const int biased = place + 150;
    if (biased >= 255) return FloatInfinityBits;
    return (uint32_t(biased) << 23) | (significand & 0x7FFFFFu);
}

}  // namespace

bool ExtractFloat(std::string_view text, float& number, size_t* used) {
    size_t i = SkipStreamSpace(text);
    if (i == text.size()) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    Decimal decimal;
    bool digitSeen = false, afterPoint = false, exponentMarked = false, exponentDigits = false;
    bool exponentNegative = false;
    int64_t exponent = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDecimalDigit(c)) {
            decimal.Add(c - '0', afterPoint);
            digitSeen = true;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if ((c == 'e' || c == 'E') && digitSeen) {
            exponentMarked = true;
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                exponentNegative = text[i++] == '-';
            // An exponent held at 10^17 still takes every text of fewer digits to infinity or
            // to zero.
            for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
                exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), ExponentLimit);
                exponentDigits = true;
            }
            break;
        } else {
            break;
        }
    }
    if (!digitSeen || (exponentMarked && !exponentDigits)) {
        number = 0.0f;
        return false;
    }
    decimal.exponent += exponentNegative ? -exponent : exponent;
    uint32_t bits = NearestFloatBits(decimal);
    if (bits == FloatInfinityBits) {
        number = negative ? -FLT_MAX : FLT_MAX;
        return false;
    }
    if (negative) bits |= 0x80000000u;
    std::memcpy(&number, &bits, sizeof number);
    if (used != nullptr) *used = i;
    return true;
}

bool ExtractInt(std::string_view text, int32_t& number, size_t* used) {
    size_t i = SkipStreamSpace(text);
    if (i == text.size()) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    // Digits beyond 2^32 cannot come back into range.
    uint64_t magnitude = 0;
    const size_t firstDigit = i;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i)
        magnitude = std::min<uint64_t>(magnitude * 10 + uint64_t(text[i] - '0'), uint64_t(1) << 32);
    if (i == firstDigit) {
        number = 0;
        return false;
    }
    if (negative ? magnitude > uint64_t(1) << 31 : magnitude > uint64_t(INT32_MAX)) {
        number = negative ? INT32_MIN : INT32_MAX;
        return false;
    }
    number = int32_t(negative ? 0 - uint32_t(magnitude) : uint32_t(magnitude));
    if (used != nullptr) *used = i;
    return true;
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
